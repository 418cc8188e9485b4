// Screens.cpp — the screens shown outside play: the notice at start-up, and the attract
// cycle's title sequence (melody, spelled-out name, fireworks), instructions and top-ten
// table. Each starts from the playfield's fixed picture and draws white text on black;
// every wait polls events, so a start request ends a screen at its next check.
#include <string>
#include <string_view>

#include "game/Game.h"
#include "game/Music.h"
#include "game/Texts.h"

namespace {

// The product name as the title spells it: three letters, then the rest with its blank.
constexpr std::string_view productName = "KIV TESMAROK";
constexpr int64_t titleBaseline = 186;

constexpr int64_t fireworksCount = 70;
constexpr int64_t fireworksMaxBursts = 30;
constexpr int64_t fireworksGap = 4; // ticks between two starts, at least

// The 16 rows of the cross as the bytes of a 16 x 16 image, high byte first.
Image crossImage(const std::array<uint16_t, 16>& rows) {
    Image image;
    for (const uint16_t row : rows) {
        image.bytes.push_back(static_cast<uint8_t>(row >> 8));
        image.bytes.push_back(static_cast<uint8_t>(row & 0xFF));
    }
    return image;
}

} // namespace

void Game::Shareware() {
    DrawScreen();
    DrawScores();
    HiliteButtons(0);
    tb.qd.textSize(12);
    const std::array<std::string_view, 8> lines = {Texts::noticeAbout[0],   Texts::noticeAbout[1],
                                                   Texts::noticeAbout[2],   Texts::noticeAbout[3],
                                                   Texts::noticeContact[0], Texts::noticeContact[1],
                                                   Texts::noticeContact[2], Texts::noticePrompt};
    constexpr std::array<int64_t, 8> baselines = {75, 90, 105, 120, 142, 157, 172, 194};
    for (size_t k = 0; k < lines.size(); ++k) DrawCentred(std::string(lines[k]), baselines[k]);
    while (!tb.button()) { // keys are not looked at
    }
}

void Game::DrawStringAt(const std::string& text, int64_t h, int64_t v) {
    tb.qd.moveTo(h, v);
    tb.qd.drawString(text);
}

void Game::WaitTune() {
    while (gTunePlaying != 0) DoEvents();
}

// Draws the title's four pieces from h = x, each with its tune; false when a start
// request broke the spelling off.
bool Game::SpellTitle(int64_t x) {
    const size_t blank = productName.find(' ');
    const std::array<std::string_view, 4> pieces = {
        productName.substr(0, 1), productName.substr(1, 1), productName.substr(2, 1),
        productName.substr(blank)};
    const std::array<std::span<const TuneRow>, 4> tunes = {Music::tuneLetter1, Music::tuneLetter2,
                                                           Music::tuneLetter3, Music::tuneWord};
    for (size_t step = 0; step < pieces.size(); ++step) {
        const std::string piece(pieces[step]);
        StartTune(tunes[step]);
        DrawStringAt(piece, x, titleBaseline);
        x += tb.qd.stringWidth(piece);
        WaitTune();
        if ((step == 1 || step == 2) && gAbort != 0) return false;
    }
    return true;
}

// Seventy harmless explosions over x 51-460, y 127-196, at twice the normal pace.
void Game::Fireworks() {
    gBursts = 0;
    const int64_t y0 = 162 - ldiv(70, 2);
    gBoom = 0;
    SoundOn();
    int64_t count = 0;
    int64_t gap = 0;
    int64_t last = gClock;
    while (gAbort == 0) {
        const int64_t now = gClock;
        const int64_t d = now - last;
        gap += d;
        last = now;
        if (gBursts < fireworksMaxBursts && gap >= fireworksGap) {
            const int64_t y = Rand(70) + y0;
            const int64_t x = Rand(410) + 51;
            StartExplosion(x, y, 0);
            count += 1;
            gap = 0;
        }
        MoveExplosions(2 * d);
        DoEvents();
        if (count == fireworksCount) break;
    }
    while (gAbort == 0 && gBursts > 0) { // the last ones finish
        const int64_t now = gClock;
        MoveExplosions(2 * (now - last));
        DoEvents();
        last = now;
    }
}

void Game::TitleScreen() {
    DrawScreen();
    DrawScores();
    tb.qd.textSize(48);
    const int64_t x = (Screen::width - tb.qd.stringWidth(std::string(productName))) / 2;
    StartTune(Music::tuneTitle);
    DrawCentred("WELCOME TO", titleBaseline);
    WaitTune();
    if (gAbort != 0) return;
    tb.qd.fillRect(Rect(0, 137, 513, titleBaseline), Pat::black); // the greeting goes
    if (!SpellTitle(x)) return;
    tb.qd.textSize(12);
    DrawCentred(std::string(Texts::titleCredit), 204);
    WaitClock(240);
    if (gAbort != 0) return;
    Fireworks();
    SoundOff();
}

// The cross the player aims with, as the cursor shows it.
void Game::DrawCrossCursor(int64_t x, int64_t y) {
    bm16.right = 16;
    bm16.bottom = 16;
    DrawImage(bm16, crossImage(gCrossCursor), x, y);
    bm16.right = 8;
    bm16.bottom = 8;
}

void Game::Instructions() {
    DrawScreen();
    DrawScores();
    tb.qd.textSize(12);

    DrawStringAt("Point values", 102, 90);
    DrawImage(bm16, *gBombImage, 114, 100);
    DrawStringAt("200", 152, 108);
    DrawImage(bm32, *gImage[19], 102, 115); // the saucer
    DrawStringAt("150", 152, 139);
    DrawImage(bm32, *gImage[20], 102, 155); // the plane
    DrawStringAt("150", 152, 179);
    tb.qd.penPat(Pat::white);
    tb.qd.moveTo(102, 195); // an ICBM's trail
    tb.qd.lineTo(132, 227);
    DrawStringAt("25", 152, 219);

    DrawStringAt("Bonus values", 341, 90);
    DrawImage(bm16, *gMissileImage, 353, 100);
    DrawStringAt("5", 391, 108);
    DrawImage(bm32, *gImage[22], 341, 115); // a city
    DrawStringAt("100", 391, 139);

    DrawStringAt("Use", 256, 165);
    const int64_t x = 256 + tb.qd.stringWidth("Use");
    DrawCrossCursor(x + 8, 150);
    DrawStringAt("to aim", x + 32, 165);
    DrawStringAt("Defend cities and bases", 256, 180);
    DrawStringAt("Press <SPACE> to pause", 256, 195);
    DrawStringAt("Press \"S\" to toggle sound", 256, 210);
    DrawStringAt("Press 0-7 to set volume", 256, 225);

    WaitClock(600);
}

void Game::ShowHighScores() {
    DrawScreen();
    DrawScores();
    tb.qd.textSize(12);
    tb.qd.textFace(Style::underline);
    DrawCentred("High Scores", 75);
    tb.qd.textFace(Style());
    int64_t v = 95;
    for (const HighScore& entry : gScores) {
        if (entry.score == 0) continue; // no gap for empty entries
        const std::string score = std::to_string(entry.score);
        DrawStringAt(score, 240 - tb.qd.stringWidth(score), v);
        DrawStringAt(entry.name, 260, v);
        v += 15;
    }
    WaitClock(600);
}
