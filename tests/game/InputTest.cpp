// InputTest.cpp — the buttons, the keys, firing clicks and the refill of the centre base.
#include <gtest/gtest.h>

#include "sound/FTSound.h"
#include "support/GameWorld.h"

namespace {

Toolbox::EventRecord mouseDownAt(Point where) {
    return Toolbox::EventRecord{Toolbox::mouseDown, 0, where};
}

// The cast to an unsigned byte keeps a char above 127 from becoming a negative message where char
// is signed.
Toolbox::EventRecord keyDown(char c) {
    return Toolbox::EventRecord{Toolbox::keyDown, static_cast<uint8_t>(c), Point()};
}

// GoogleTest builds a new fixture for each test, so flags and counters set in one do not reach the
// next. The reference g is bound to a member of w, so w has to be declared first.
struct InputTest : ::testing::Test {
    GameWorld w;
    Game& g = w.game;
    void SetUp() override { w.setUpPlayfield(); }

    // The index counts the strip from left to right, 0 for Setup to 5 for Quit, and is not
    // range-checked. The case tables below use these numbers.
    Toolbox::Control& button(int64_t index) {
        Toolbox::Control* buttons[] = {g.gSetupButton,   g.gResetButton, g.g1PlayerButton,
                                       g.g2PlayerButton, g.gEndButton,   g.gQuitButton};
        return *buttons[index];
    }
    // A press on a button released where the pointer is now.
    bool press(int64_t index) { return g.DoMouseDown(mouseDownAt(w.centreOf(button(index)))); }
};

TEST_F(InputTest, MakeButtonsBuildsTheStripInOrder) {
    const char* titles[] = {"Setup", "Reset", "1 Player", "2 Player", "End Game", "Quit"};
    ASSERT_EQ(w.tb.controls().size(), 6u);
    for (int64_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Addresses are compared, not contents: the game's pointers must refer to the toolbox's
        // own controls, in the order they were created.
        EXPECT_EQ(&button(i), w.tb.controls()[i].get());
        EXPECT_EQ(button(i).title, titles[i]);
        // Buttons are 70 wide and start 80 apart. For i = 2 the rectangle runs from 180 to 250.
        EXPECT_EQ(button(i).rect, Rect(20 + 80 * i, 2, 90 + 80 * i, 22));
    }
}

TEST_F(InputTest, ButtonsDoNothingDuringAWave) {
    struct Case {
        int64_t button;
        bool goOn; // whether DoEvents may handle the next event
    };
    // Setup, Reset and Quit end the current poll; the other three let it go on. None of the six
    // carries out its command.
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}};
    g.gWaveOn = 1;
    // With a game under way End Game would have something to end, so gEndGame staying 0 is due to
    // the wave.
    g.gInGame = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The press is decided by where the pointer is at the release. The move is scripted for
        // the present moment and idle() lets it happen before the button is pressed.
        w.host->at(w.host->time(), ScriptHost::moveMouse(w.centreOf(button(c.button))));
        w.host->idle();
        const int64_t ammo = g.gCenterAmmo;
        EXPECT_EQ(press(c.button), c.goOn);
        EXPECT_EQ(g.gAbort, 0);
        EXPECT_EQ(g.gEndGame, 0);
        EXPECT_EQ(g.gClockRunning, 1);
        EXPECT_EQ(g.gCenterAmmo, ammo); // not a firing click either
    }
}

TEST_F(InputTest, ButtonCommandsOutsideAWave) {
    struct Case {
        int64_t button;
        int64_t inGame;
        int64_t abort, twoPlayers, endGame;
    };
    // The columns after the button are gInGame before the press, then gAbort, gTwoPlayers and
    // gEndGame after it.
    const Case cases[] = {
        {1, 0, 1, 1, 0}, // Reset keeps the number of players
        {2, 0, 1, 0, 0}, // 1 Player
        {3, 0, 1, 1, 0}, // 2 Player
        {4, 0, 0, 1, 0}, // End Game with no game under way
        {4, 1, 1, 1, 1}, // End Game between waves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 10 + c.inGame);
        g.gAbort = 0;
        g.gEndGame = 0;
        // Starting from two players separates Reset, which leaves the 1, from 1 Player, which
        // clears it.
        g.gTwoPlayers = 1;
        g.gInGame = c.inGame;
        w.host->at(w.host->time(), ScriptHost::moveMouse(w.centreOf(button(c.button))));
        w.host->idle();
        EXPECT_TRUE(press(c.button));
        EXPECT_EQ(g.gAbort, c.abort);
        EXPECT_EQ(g.gTwoPlayers, c.twoPlayers);
        EXPECT_EQ(g.gEndGame, c.endGame);
        // The clock must be running again and the button no longer highlighted once the command is
        // done.
        EXPECT_EQ(g.gClockRunning, 1);
        EXPECT_EQ(button(c.button).hilite, 0);
    }
}

TEST_F(InputTest, AButtonReleasedOutsideChangesNothing) {
    // The strip ends at row 22, so a release at row 150 is well outside it. The press is then
    // dropped and DoMouseDown returns false.
    w.host->at(w.host->time(), ScriptHost::moveMouse(Point(256, 150)));
    w.host->idle();
    EXPECT_FALSE(press(2));
    EXPECT_EQ(g.gAbort, 0);
    EXPECT_EQ(g.gClockRunning, 1);
    EXPECT_EQ(button(2).hilite, 0);
}

TEST_F(InputTest, QuitButtonRemovesTheTasksAndRestoresTheVolume) {
    // The saved volume and the current one differ, so ending at 3 shows that the saved value was
    // put back.
    g.gOldVolume = 3;
    w.tb.setSoundVol(6);
    w.host->at(w.host->time(), ScriptHost::moveMouse(w.centreOf(button(5))));
    w.host->idle();
    // Quitting leaves the handler by throwing GameStop. The clean-up checked below must therefore
    // happen before the throw.
    EXPECT_THROW(press(5), GameStop);
    EXPECT_TRUE(w.tb.vblQueue().empty());
    EXPECT_EQ(w.host->soundVolume(), 3);
    EXPECT_EQ(w.tb.crsrPin(), Rect(0, 0, 511, 341));
}

TEST_F(InputTest, Keys) {
    struct Case {
        char key;
        int64_t inGame;
        int64_t abort, endGame;
    };
    // Letters work in either case. E needs a game under way, while R aborts with or without one. 8
    // and 9 are not volume keys and leave gVolume as it was.
    const Case cases[] = {
        {'r', 0, 1, 0}, {'R', 1, 1, 0}, {'e', 0, 0, 0}, {'E', 1, 1, 1},
        {'x', 1, 0, 0}, {'8', 1, 0, 0}, {'9', 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        g.gAbort = 0;
        g.gEndGame = 0;
        g.gInGame = c.inGame;
        const int64_t volume = g.gVolume;
        EXPECT_TRUE(g.DoKeyDown(keyDown(c.key)));
        EXPECT_EQ(g.gAbort, c.abort);
        EXPECT_EQ(g.gEndGame, c.endGame);
        EXPECT_EQ(g.gVolume, volume);
    }
}

TEST_F(InputTest, VolumeKeysSetTheVolumeOnlyWhenItChanges) {
    EXPECT_TRUE(g.DoKeyDown(keyDown('5')));
    EXPECT_EQ(g.gVolume, 5);
    EXPECT_EQ(w.host->soundVolume(), 5);
    w.host->setSoundVolume(2); // someone else's change stays while the key repeats 5
    // gVolume is already 5, so the key writes nothing to the host and its 2 survives. The 0 below
    // differs from gVolume and is written.
    g.DoKeyDown(keyDown('5'));
    EXPECT_EQ(w.host->soundVolume(), 2);
    g.DoKeyDown(keyDown('0'));
    EXPECT_EQ(g.gVolume, 0);
    EXPECT_EQ(w.host->soundVolume(), 0);
}

TEST_F(InputTest, QuitKeyQuits) {
    // The pin is narrowed first so that its return to the full rectangle after quitting can be
    // seen.
    g.PinCursor();
    EXPECT_THROW(g.DoKeyDown(keyDown('Q')), GameStop);
    EXPECT_TRUE(w.tb.vblQueue().empty());
    EXPECT_EQ(w.tb.crsrPin(), Rect(0, 0, 511, 341));
}

TEST_F(InputTest, ClicksOutsideAWaveDoNotFire) {
    g.gCenterAmmo = 10;
    // Row 150 is inside the aiming band and there is ammunition, so the absence of a wave is what
    // holds the shot back.
    EXPECT_TRUE(g.DoMouseDown(mouseDownAt(Point(250, 150))));
    EXPECT_EQ(g.gCenterAmmo, 10);
    EXPECT_EQ(g.gABMs, 0);
}

TEST_F(InputTest, PinCursorHoldsThePointerInTheAimingBand) {
    g.PinCursor();
    EXPECT_EQ(w.tb.crsrPin(), Rect(16, 75, 496, 234));
    EXPECT_EQ(w.host->cursor(), CursorKind::cross);
    EXPECT_EQ(w.host->pin(), Rect(16, 75, 496, 234));
}

TEST_F(InputTest, TheCursorFollowsTheAimingBandOutsideAWave) {
    struct Case {
        int64_t v;
        CursorKind cursor;
    };
    // Both ends of the band belong to it: rows 75 and 234 show the cross, rows 74 and 235 the
    // arrow. These are the same rows that PinCursor uses as limits.
    const Case cases[] = {{74, CursorKind::arrow},
                          {75, CursorKind::cross},
                          {234, CursorKind::cross},
                          {235, CursorKind::arrow},
                          {330, CursorKind::arrow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        w.host->at(w.host->time(), ScriptHost::moveMouse(Point(200, c.v)));
        w.host->idle();
        g.DoEvents();
        EXPECT_EQ(w.host->cursor(), c.cursor);
    }
}

TEST_F(InputTest, RefillCenterTakesTheLeftBaseFirst) {
    struct Case {
        int64_t left, right;
        int64_t center, leftAfter, rightAfter;
    };
    // One side base is emptied whole into the centre. With 10 and 10 the left goes and the right
    // is untouched; the right is used when the left has nothing. With both empty the centre stays
    // at 0.
    const Case cases[] = {{10, 10, 10, 0, 10}, {0, 7, 7, 0, 0}, {3, 0, 3, 0, 0}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left * 100 + c.right);
        g.gLeftAmmo = c.left;
        g.gRightAmmo = c.right;
        g.gLeftShown = c.left;
        g.gRightShown = c.right;
        g.gCenterAmmo = 0;
        g.gCenterShown = 0;
        g.RefillCenter();
        EXPECT_EQ(g.gCenterAmmo, c.center);
        EXPECT_EQ(g.gCenterShown, c.center);
        EXPECT_EQ(g.gLeftAmmo, c.leftAfter);
        EXPECT_EQ(g.gRightAmmo, c.rightAfter);
        EXPECT_EQ(g.gLeftShown, c.left); // the wave loop counts the side display down
        EXPECT_EQ(g.gRightShown, c.right);
    }
}

TEST_F(InputTest, FiringTheLastInterceptorRefillsTheCentre) {
    g.gWaveOn = 1;
    g.gCenterAmmo = 1;
    g.gLeftAmmo = 0;
    g.gRightAmmo = 10;
    // The shot takes the centre from 1 to 0, and the refill follows within the same click. The
    // left base is empty, so the right one's 10 move over.
    EXPECT_TRUE(g.DoMouseDown(mouseDownAt(Point(200, 120))));
    EXPECT_EQ(g.gABMs, 1);
    EXPECT_EQ(g.gCenterAmmo, 10);
    EXPECT_EQ(g.gRightAmmo, 0);
}

TEST_F(InputTest, AnEmptyCentreBonksOnlyWithSoundOn) {
    struct Case {
        int64_t volume, bonkBefore, bonkAfter;
    };
    // With the volume at 0 no sound is started. Otherwise an idle gBonk is set to 6, while one
    // still counting, here at 3, is not restarted.
    const Case cases[] = {{0, 0, 0}, {5, 0, 6}, {5, 3, 3}};
    g.gWaveOn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume * 10 + c.bonkBefore);
        // The side bases must be empty too, or the click would find a refill to draw on.
        g.gCenterAmmo = g.gLeftAmmo = g.gRightAmmo = 0;
        g.gVolume = c.volume;
        g.gBonk = c.bonkBefore;
        EXPECT_TRUE(g.DoMouseDown(mouseDownAt(Point(200, 120))));
        EXPECT_EQ(g.gBonk, c.bonkAfter);
        EXPECT_EQ(g.gABMs, 0);
    }
}

TEST_F(InputTest, ARefusedShotSpendsNoInterceptor) {
    g.gWaveOn = 1;
    g.gCenterAmmo = 10;
    // Setting the count is enough to make the pool look full. The click is still handled, but the
    // shot is refused before the centre's ammunition is touched.
    g.gABMs = Game::maxABMs;
    EXPECT_TRUE(g.DoMouseDown(mouseDownAt(Point(200, 120))));
    EXPECT_EQ(g.gCenterAmmo, 10);
    EXPECT_EQ(g.gABMs, Game::maxABMs);
}

TEST_F(InputTest, AHandlerThatStopsLeavesLaterEventsForTheNextPoll) {
    g.gWaveOn = 1;
    // Both events are due at the same time. The click on Reset returns false and ends the first
    // poll, so the "r" stays queued for the second.
    w.host->at(w.host->time(), ScriptHost::click(w.centreOf(button(1))), ScriptHost::key("r"));
    g.DoEvents();
    EXPECT_EQ(g.gAbort, 0); // "Reset" during a wave stopped the poll
    g.DoEvents();
    EXPECT_EQ(g.gAbort, 1);
}

TEST_F(InputTest, DoEventsKeepsWaveSoundGoing) {
    struct Case {
        int64_t waveOn, boom, duration;
    };
    // 17 is a marker value. DoEvents renews the duration to 240 if a wave is on or gBoom is still
    // counting, and leaves the 17 alone if neither holds.
    const Case cases[] = {{1, 0, 240}, {0, 5, 240}, {0, 0, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveOn * 10 + c.boom);
        g.gWaveOn = c.waveOn;
        g.gBoom = c.boom;
        w.tb.sound().setDuration(17);
        g.DoEvents();
        EXPECT_EQ(w.tb.sound().duration(), c.duration);
    }
}

} // namespace
