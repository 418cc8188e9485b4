// ProgramFlow.cpp — the main program: start-up, the attract cycle and games, a game's
// waves for one or two players, the setting-up of a wave and its per-tick loop, and the
// clock task that keeps the game's own time.
#include <algorithm>
#include <string>

#include "Version.h"
#include "game/Game.h"
#include "game/ScoreFile.h"
#include "toolbox/TickClock.h"

void Game::run() {
    gTitle = Version::title;
    gScoresName = ScoreFile::fileName;
    KivTesmarok();
}

// The seed is the host clock in ticks: on the desktop the time since the machine
// started, as the classic tick count was. The generator clears the sign bit and works
// modulo 2^31 - 1, so seeds of 0 and 0x7FFFFFFF would hold it at 0 for good.
int32_t Game::ClockSeed(double seconds) {
    const int64_t ticks = TickClock::ticksIn(seconds);
    const auto seed = static_cast<int32_t>(static_cast<uint32_t>(ticks));
    const int32_t kept = seed & 0x7FFFFFFF;
    return kept == 0 || kept == 0x7FFFFFFF ? 1 : seed;
}

// The window strip and a black playfield on which lines and text are white.
void Game::OpenGameWindow() {
    tb.newWindow();
    tb.setPort(tb.gamePort);
    tb.qd.backPat(Pat::black);
    tb.qd.penPat(Pat::white);
    tb.qd.textMode(3);
}

void Game::InstallClock() {
    gClockVBL.vblAddr = [this] { ClockTask(); };
    gClockVBL.vblCount = 1;
    gClockVBL.vblPhase = 0;
    gClockVBL.qType = 1;
    tb.vInstall(gClockVBL);
}

void Game::ClockTask() {
    gClockVBL.vblCount = 1;
    if (gClockRunning != 0) gClock += 1;
}

void Game::KivTesmarok() {
    tb.flushEvents();
    tb.randSeed = ClockSeed(tb.host().now());
    OpenGameWindow();

    InitImages();
    InitGlobals();
    InitSound();
    MakeButtons();

    InstallClock();

    DrawScreen();
    Shareware();

    gScoresRead = 0;
    for (;;) {
        gScoresRead = ReadScores(gScoresName) ? 1 : 0;
        if (gScoresRead != 0 || !FileErrorAlert()) break;
    }

    for (;;) {
        tb.setCrsrPin(wholeScreenPin);
        if (gAbort == 0) TitleScreen();
        gBoom = 0;
        SoundOff();
        if (gAbort == 0) {
            Instructions();
            if (gAbort == 0) {
                ShowHighScores();
                continue;
            }
        }
        NewGame();
        PlayGame();
        if (gAbort != 0) continue; // a start request: the new game begins at once
        ShowHighScores();
    }
}

void Game::WaitClock(int64_t ticks) {
    const int64_t start = gClock;
    while (gAbort == 0 && gClock - start < ticks) DoEvents();
}

void Game::NewGame() {
    gWave1 = 2 * gStartLevel1 - 1;
    gWave2 = 2 * gStartLevel2 - 1;
    gCitiesLeft2 = 6;
    gCitiesLeft1 = 6;
    for (gI = 0; gI <= 5; ++gI) {
        gCities1[gI].alive = 1;
        gCities2[gI].alive = 1;
    }
    gBonusAt2 = 0;
    gBonusAt1 = 0;
    gPlaneV = 0;
    gAmmoChanged = 1;
    pScore = 0;
    pBonusAt = 0;
    pCitiesLeft = 0;
    pWave = 0;
    pCities = 0;
    gPlayer = 1;
}

void Game::PlayGame() {
    const int64_t twoPlayerGame = gTwoPlayers; // decides how the scores are recorded
    gScore2 = 0;
    gScore1 = 0;
    gAbort = 0;
    gEndGame = 0;
    gInGame = 1;
    NewWave();

    const auto someoneHasCities = [this] {
        if (gTwoPlayers != 0) return gCitiesLeft1 > 0 || gCitiesLeft2 > 0;
        return gCitiesLeft() > 0;
    };
    while (gAbort == 0 && someoneHasCities()) {
        NewWave();
        if (gCitiesLeft() > 0) {
            DrawScreen();
            DrawScores();
            tb.qd.textSize(24);
            DrawCentred("Player " + std::to_string(gPlayer), 136);
            DrawCentred("Score multiplier = " + std::to_string(gMultiplier), 164);
            WaitClock(120);
            if (gAbort != 0) continue;
            DrawScreen();
            if (gAbort != 0) continue;
            PlayWave();
            if (gAbort != 0) continue;
            CountBonus();
        }
        if (gAbort == 0) EndWave();
    }

    if (twoPlayerGame == 0) {
        RecordScore(gScore1, 1);
    } else if (gScore2 >= gScore1) {
        RecordScore(gScore2, 2);
        RecordScore(gScore1, 1);
    } else {
        RecordScore(gScore1, 1);
        RecordScore(gScore2, 2);
    }
    if (gEndGame != 0) gAbort = 0; // an ended game goes on to the high scores
    gInGame = 0;
}

void Game::NewWave() {
    const int64_t w = gWave();
    gMultiplier = std::min<int64_t>((w + 1) / 2, 6);
    const int64_t a = Rand(2);
    const int64_t b = Rand(4);
    gICBMsLeft = std::min<int64_t>(b + 10 + (w - 1) * (a + 1), 30);
    gBombsLeft = w < 5 ? 0 : std::min<int64_t>(w - 3, 5);
    gRightAmmo = gCenterAmmo = gLeftAmmo = 10;
    gRightShown = gCenterShown = gLeftShown = 10;
    gABMs = gBursts = gICBMs = gBombs = 0;
    gAmmoChanged = 1;
}

void Game::HiliteButtons(int64_t value) {
    for (Toolbox::Control* button :
         {gSetupButton, gResetButton, g1PlayerButton, g2PlayerButton, gEndButton, gQuitButton})
        tb.hiliteControl(*button, value);
}

// Erases interceptors from a base's display until it shows the base's count.
void Game::CountDownAmmo(int64_t ammo, int64_t& shown, int64_t cx) {
    while (ammo < shown) {
        shown -= 1;
        UseAmmo(shown, cx);
    }
}

void Game::PlayWave() {
    DrawScores();
    gWaveOn = 1;
    gBoom = 0;
    SoundOn();
    DrawAllAmmo();
    PinCursor();
    HiliteButtons(255);

    DoEvents();
    int64_t last = gClock;
    const auto goingOn = [this] {
        return gICBMsLeft > 0 || gBursts > 0 || gPlaneV != 0 || gABMs > 0 || gBombsLeft > 0;
    };
    while (gAbort == 0 && goingOn()) {
        const int64_t now = gClock;
        WavePass(now - last);
        DoEvents();
        tb.waitForNextTick();
        last = now;
    }

    gWaveOn = 0;
    SoundOff();
    gBoom = 0;
    HiliteButtons(0);
    tb.setCrsrPin(wholeScreenPin);
}

// One pass of the wave loop: launches, the movers by the ticks elapsed, and the score
// and ammunition displays brought up to date.
void Game::WavePass(int64_t elapsed) {
    gScoreChanged = 0;
    if (gICBMsLeft != gICBMs && gICBMs < 6 && Rand(2) == 0) {
        const int64_t x = Rand(512);
        LaunchICBM(x, 75);
    }
    if (gBombsLeft != gBombs && gICBMs < 3 && Rand(16) <= 1) LaunchBomb();
    MoveBombs(elapsed);
    MoveMissiles(elapsed);
    MovePlane(elapsed);
    MoveExplosions(elapsed);
    if (gScoreChanged != 0) DrawScores();
    if (gAmmoChanged != 0) {
        CountDownAmmo(gLeftAmmo, gLeftShown, 40);
        CountDownAmmo(gCenterAmmo, gCenterShown, 250);
        CountDownAmmo(gRightAmmo, gRightShown, 460);
    }
}
