// NameEntry.cpp — the two game dialogs: the name entry of a new high score and the
// setup of players and starting levels. Both run modally over the playfield and leave
// its area black behind them.
#include <string>

#include "game/Game.h"
#include "game/GameDialogs.h"
#include "quickdraw/Utf8.h"
#include "toolbox/Dialog.h"
#include "toolbox/MacRoman.h"

namespace {

constexpr int64_t okItem = 1;

// Radio items of the setup dialog: a level's item is its first item + level - 1.
constexpr int64_t player1Level1 = 2;
constexpr int64_t player2Level1 = 6;
constexpr int64_t onePlayer = 10;
constexpr int64_t twoPlayers = 11;

} // namespace

// The previous name of this run is offered fully selected, so typing replaces it.
std::string Game::AskName(int64_t player) {
    tb.setCursor(CursorKind::arrow);
    const std::shared_ptr<Dialog> dialog =
        tb.getNewDialog(GameDialogs::nameDialog, std::to_string(player));
    if (gHaveName == 1) {
        tb.setIText(*dialog, gLastName);
        tb.selIText(*dialog, 0, static_cast<int64_t>(Utf8::decode(gLastName).size()));
    } else {
        tb.setIText(*dialog, "");
    }
    while (tb.modalDialog() != okItem) {
    }
    gLastName = dialog->text();
    tb.disposDialog(*dialog);
    CoverDialog();
    gHaveName = 1;
    return Utf8::prefix(gLastName, nameCharactersKept);
}

// Turns on one radio of a group of `count` items and the others off.
void Game::SelectRadio(Dialog& dialog, int64_t first, int64_t count, int64_t chosen) {
    for (int64_t item = first; item < first + count; ++item) tb.setCtlValue(dialog, item, 0);
    tb.setCtlValue(dialog, chosen, 1);
}

// Every click takes effect at once; there is no Cancel.
void Game::SetupDialog() {
    tb.setCursor(CursorKind::arrow);
    const std::shared_ptr<Dialog> dialog = tb.getNewDialog(GameDialogs::setupDialog, "");
    for (int64_t item = player1Level1; item <= twoPlayers; ++item) tb.setCtlValue(*dialog, item, 0);
    int64_t level1 = gStartLevel1;
    int64_t level2 = gStartLevel2;
    tb.setCtlValue(*dialog, player1Level1 + level1 - 1, 1);
    tb.setCtlValue(*dialog, player2Level1 + level2 - 1, 1);
    tb.setCtlValue(*dialog, gTwoPlayers == 1 ? twoPlayers : onePlayer, 1);
    for (int64_t m = tb.modalDialog(); m != okItem; m = tb.modalDialog()) {
        if (m >= player1Level1 && m < player2Level1) {
            SelectRadio(*dialog, player1Level1, 4, m);
            level1 = m - player1Level1 + 1;
        } else if (m >= player2Level1 && m < onePlayer) {
            SelectRadio(*dialog, player2Level1, 4, m);
            level2 = m - player2Level1 + 1;
        } else if (m == onePlayer || m == twoPlayers) {
            SelectRadio(*dialog, onePlayer, 2, m);
            gTwoPlayers = m == twoPlayers ? 1 : 0;
        }
    }
    tb.disposDialog(*dialog);
    CoverDialog();
    gStartLevel1 = level1;
    gStartLevel2 = level2;
}
