// NameEntryTest.cpp — the name entry of a new high score and the setup dialog, driven
// through the scripted host as a player would.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ScoresWorld.h"
#include "support/ScreenDiff.h"

namespace {

const Rect dialogCover = Rect(90, 60, 430, 210);
const Rect dialogFrame = Rect(92, 62, 428, 208); // its outermost line included

// What the open dialog showed when the script looked.
struct Seen {
    std::string text;
    TextSelection selection;
    std::map<int64_t, int64_t> values;
    std::string param0;
};

void look(ScoresWorld& w, double seconds, Seen& seen) {
    w.after(
        seconds, ScriptHost::call([&seen](ScriptHost& host) {
            const auto dialog = host.dialog();
            ASSERT_NE(dialog, nullptr);
            seen = Seen{dialog->text(), dialog->selection(), dialog->values(), dialog->param0()};
        }));
}

std::string twentyFive(const std::string& character) {
    std::string s;
    for (int k = 0; k < 25; ++k) s += character;
    return s;
}

} // namespace

TEST(AskName, FirstEntryStartsEmpty) {
    ScoresWorld w;
    Seen seen;
    look(w, 0.1, seen);
    w.answerName("ACE");
    EXPECT_EQ(w.game.AskName(1), "ACE");
    EXPECT_EQ(seen.text, "");
    EXPECT_EQ(seen.param0, "1");
    EXPECT_EQ(w.game.gLastName, "ACE");
    EXPECT_EQ(w.game.gHaveName, 1);
    EXPECT_EQ(w.tb.openDialog(), nullptr);
    EXPECT_TRUE(w.allBlack(dialogCover));
    EXPECT_EQ(w.host->cursor(), CursorKind::arrow); // the caller puts the cross back
}

TEST(AskName, SecondEntryOffersThePreviousNameSelected) {
    ScoresWorld w;
    w.game.gHaveName = 1;
    w.game.gLastName = "Zo\u00EB";
    Seen seen;
    look(w, 0.1, seen);
    w.answerName("Q");
    EXPECT_EQ(w.game.AskName(2), "Q");
    EXPECT_EQ(seen.text, "Zo\u00EB");
    EXPECT_EQ(seen.selection, (TextSelection{0, 3})); // characters, not bytes
    EXPECT_EQ(seen.param0, "2");
    EXPECT_EQ(w.game.gLastName, "Q");
}

// A previous name far wider than the field is shown cut at the field's edge, and so is its
// selection: nothing outside the dialog changes while it is open, nor outside its cover
// once it is closed.
TEST(AskName, ALongPreviousNameMarksNothingOutsideTheDialog) {
    ScoresWorld w;
    w.game.gHaveName = 1;
    w.game.gLastName = std::string(60, 'W');
    const Screen::Snapshot before = w.screen.snapshot();
    int64_t changedWhileOpen = -1;
    w.after(0.1, ScriptHost::call([&](ScriptHost&) {
                changedWhileOpen =
                    changedOutside(before.bytes, w.screen.snapshot().bytes, dialogFrame);
            }));
    w.answerName("Q");
    EXPECT_EQ(w.game.AskName(1), "Q");
    EXPECT_EQ(changedWhileOpen, 0);
    EXPECT_EQ(changedOutside(before.bytes, w.screen.snapshot().bytes, dialogCover), 0);
    EXPECT_TRUE(w.allBlack(dialogCover));
}

// The table gets 19 characters, the next entry is offered all of them.
TEST(AskName, KeepsNineteenCharacters) {
    struct Case {
        std::string label;
        std::string previous; // offered and accepted with Return
        std::string typed;
        std::string result;
    };
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const std::vector<Case> cases = {
        {"typed", "", letters, letters.substr(0, 19)},
        {"nineteen", "", letters.substr(0, 19), letters.substr(0, 19)},
        {"two-byte characters", twentyFive("\u00E9"), "", twentyFive("\u00E9").substr(0, 38)},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScoresWorld w;
        if (!c.previous.empty()) {
            w.game.gHaveName = 1;
            w.game.gLastName = c.previous;
        }
        if (!c.typed.empty()) w.after(0.2, ScriptHost::typeText(c.typed));
        w.after(0.3, ScriptHost::key("\r"));
        EXPECT_EQ(w.game.AskName(1), c.result);
        EXPECT_EQ(w.game.gLastName, c.previous.empty() ? c.typed : c.previous);
    }
}

TEST(SetupDialog, ShowsTheSettingsAndTakesEveryClick) {
    struct Case {
        std::string label;
        int64_t level1, level2, twoPlayers; // before
        std::vector<int64_t> clicks;        // then Play
        std::map<int64_t, int64_t> shown;   // radios on when it opened
        int64_t newLevel1, newLevel2, newTwoPlayers;
    };
    const std::vector<Case> cases = {
        {"defaults, player 2 to level 3", 1, 1, 0, {8}, {{2, 1}, {6, 1}, {10, 1}}, 1, 3, 0},
        {"level 3 and two players", 1, 1, 0, {4, 11}, {{2, 1}, {6, 1}, {10, 1}}, 3, 1, 1},
        {"back to one player", 4, 2, 1, {10, 5}, {{5, 1}, {7, 1}, {11, 1}}, 4, 2, 0},
        {"a radio already on stays on", 2, 2, 0, {3, 3}, {{3, 1}, {7, 1}, {10, 1}}, 2, 2, 0},
        {"labels are ignored", 1, 1, 0, {12, 17}, {{2, 1}, {6, 1}, {10, 1}}, 1, 1, 0},
        {"straight to Play", 3, 4, 1, {}, {{4, 1}, {9, 1}, {11, 1}}, 3, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScoresWorld w;
        w.game.gStartLevel1 = c.level1;
        w.game.gStartLevel2 = c.level2;
        w.game.gTwoPlayers = c.twoPlayers;
        Seen opened;
        Seen closing;
        look(w, 0.1, opened);
        double t = 0.2;
        for (const int64_t item : c.clicks) {
            if (item >= 12) { // static texts: a click there does nothing
                const Point p = w.tb.itemCenter(302, item);
                w.after(t, ScriptHost::click(p));
            } else {
                w.after(t, ScriptHost::dialogItem(item));
            }
            t += 0.2;
        }
        look(w, t, closing);
        w.after(t + 0.1, ScriptHost::dialogItem(1));
        w.game.SetupDialog();

        std::map<int64_t, int64_t> on;
        for (const auto& [item, value] : opened.values)
            if (value != 0) on[item] = value;
        EXPECT_EQ(on, c.shown);
        int64_t radiosOn = 0;
        for (const auto& [item, value] : closing.values) radiosOn += value != 0 ? 1 : 0;
        EXPECT_EQ(radiosOn, 3); // one per group, always
        EXPECT_EQ(closing.values[c.newLevel1 + 1], 1);
        EXPECT_EQ(closing.values[c.newLevel2 + 5], 1);
        EXPECT_EQ(closing.values[c.newTwoPlayers == 1 ? 11 : 10], 1);
        EXPECT_EQ(w.game.gStartLevel1, c.newLevel1);
        EXPECT_EQ(w.game.gStartLevel2, c.newLevel2);
        EXPECT_EQ(w.game.gTwoPlayers, c.newTwoPlayers);
        EXPECT_TRUE(w.allBlack(dialogCover));
        EXPECT_EQ(w.tb.openDialog(), nullptr);
    }
}
