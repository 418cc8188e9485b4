// Game.cpp — the game object's construction (which hands the toolbox its dialogs), its
// random numbers and the start-up values of its globals.
#include "game/Game.h"

#include <cstdlib>

#include "game/GameDialogs.h"
#include "toolbox/Cursors.h"

Game::Game(Toolbox& toolbox) : tb(toolbox) { tb.setDialogTemplates(GameDialogs::templates()); }

Standing Game::standing() const {
    return Standing{.inGame = gInGame != 0,
                    .twoPlayers = gTwoPlayers != 0,
                    .breakingOff = gAbort != 0,
                    .player = gPlayer,
                    .score1 = gScore1,
                    .score2 = gScore2,
                    .wave1 = gWave1,
                    .wave2 = gWave2,
                    .scores = gScores,
                    .lastName = gLastName};
}

// |random()| modulo n on 16-bit unsigned values; the generator moves even for n 0.
int64_t Game::Rand(int64_t n) {
    const int16_t r = tb.random();
    const auto magnitude = static_cast<uint16_t>(std::abs(r));
    const auto divisor = static_cast<uint16_t>(n);
    if (divisor == 0) return 0;
    return magnitude % divisor;
}

void Game::StepFastSeed() { fastSeed = static_cast<uint16_t>(fastSeed * 997 + 2897); }

void Game::InitGlobals() {
    gClock = 0;
    gClockRunning = 1;
    gTwoPlayers = 0;
    gStartLevel2 = 1;
    gStartLevel1 = 1;
    gScore2 = 0;
    gScore1 = 0;
    pCities = 0;

    gICBM = {};
    gBomb = {};
    gABM = {};
    gBurst = {};

    gCrossCursor = crossCursor.data; // the cursor the toolbox shows for CursorKind::cross
    tb.setCursor(CursorKind::cross);

    gLeftBaseL = 24;
    gLeftBaseR = 56;
    gCenterBaseL = 234;
    gCenterBaseR = 266;
    gRightBaseL = 444;
    gRightBaseR = 476;
    gAbort = 0;
}
