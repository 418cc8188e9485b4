// ScreensTest.cpp — the screens outside play: the notice, the title sequence with its
// fireworks, the instructions and the top-ten table, their layout on the screen, their
// waits and how a start request cuts them short.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Texts.h"
#include "support/GameWorld.h"

namespace {

constexpr double tick = 1.0 / 60.0;

// The horizontal extent of the white pixels in rows top..bottom-1; empty: left > right.
struct Ink {
    int64_t left = Screen::width, right = -1;
    bool empty() const { return left > right; }
};

struct AttractScreens : ::testing::Test {
    GameWorld w;
    Game& g = w.game;

    void SetUp() override {
        w.setUpPlayfield();
        g.InitSound();
        g.gTitle = "KIV TESMAROK 1.0";
    }

    Ink inkIn(int64_t top, int64_t bottom, int64_t from = 0, int64_t to = Screen::width) const {
        Ink ink;
        for (int64_t v = top; v < bottom; ++v)
            for (int64_t h = from; h < to; ++h)
                if (!w.screen.pixel(h, v)) {
                    ink.left = std::min(ink.left, h);
                    ink.right = std::max(ink.right, h);
                }
        return ink;
    }

    // A line of 12-point text with its baseline at v, centred on the screen.
    void expectCentredLine(int64_t v) {
        SCOPED_TRACE(testing::Message() << "baseline " << v);
        const Ink ink = inkIn(v - 9, v + 1);
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(std::abs(ink.left + ink.right + 1 - Screen::width), 4);
    }

    // Runs the screen, failing instead of hanging if it is still busy `seconds` from now;
    // returns the game-clock ticks it took.
    int64_t timed(const std::function<void()>& screen, double seconds) {
        w.host->at(w.host->time() + seconds,
                   ScriptHost::call([](ScriptHost&) { throw GameStop{"time limit"}; }));
        const int64_t start = g.gClock;
        try {
            screen();
        } catch (const GameStop& stop) {
            ADD_FAILURE() << stop.why;
        }
        return g.gClock - start;
    }

    // Looks at the game every tick from `at` for as long as the test runs.
    void everyTick(double at, const std::function<void()>& look) {
        w.host->at(at, ScriptHost::call([this, look](ScriptHost& host) {
                       look();
                       everyTick(host.time() + tick, look);
                   }));
    }

    void picture(double at, const std::string& name) {
        w.host->at(at, ScriptHost::call([this, name](ScriptHost&) { w.writePicture(name); }));
    }
};

// Steps of the toolbox generator between two seeds.
int64_t drawsBetween(int32_t from, int32_t to) {
    int64_t seed = from & 0x7FFFFFFF;
    for (int64_t n = 0; n < 100000; ++n) {
        if (seed == (to & 0x7FFFFFFF)) return n;
        seed = seed * 16807 % 2147483647;
    }
    return -1;
}

} // namespace

TEST_F(AttractScreens, OurLinesFitTheScreen) {
    std::vector<std::string_view> lines = {Texts::topCredit, Texts::titleCredit,
                                           Texts::noticePrompt};
    lines.insert(lines.end(), Texts::noticeAbout.begin(), Texts::noticeAbout.end());
    lines.insert(lines.end(), Texts::noticeContact.begin(), Texts::noticeContact.end());
    for (const std::string_view line : lines) {
        SCOPED_TRACE(line);
        EXPECT_LT(w.tb.qd.font.width(line, 12, Style()), 500);
        EXPECT_EQ(line.find('\n'), std::string_view::npos);
    }
    EXPECT_LT(w.tb.qd.font.width("KIV TESMAROK", 48, Style()), 512);
}

TEST_F(AttractScreens, TheNoticeWaitsForTheMouseButtonOnly) {
    for (Toolbox::Control* b : {g.gSetupButton, g.gQuitButton}) w.tb.hiliteControl(*b, 255);
    w.host->at(0.3, ScriptHost::key("r"), ScriptHost::key("q"));
    picture(0.5, "notice");
    w.host->at(1.0, ScriptHost::click(Point(256, 150)));
    timed([this] { g.Shareware(); }, 5.0);
    EXPECT_GE(w.host->time(), 1.0);
    EXPECT_LT(w.host->time(), 1.1);
    EXPECT_EQ(g.gAbort, 0); // the keys wait in the queue, unread
    for (const int64_t v : {75, 90, 105, 120, 142, 157, 172, 194}) expectCentredLine(v);
    EXPECT_TRUE(inkIn(124, 131).empty());
    EXPECT_TRUE(inkIn(197, 249).empty());
    for (const Toolbox::Control* b : {g.gSetupButton, g.gQuitButton}) EXPECT_EQ(b->hilite, 0);
}

TEST_F(AttractScreens, TheTitlePlaysSpellsAndEndsWithSeventyFireworks) {
    int64_t mostBursts = 0;
    everyTick(0.0, [&] { mostBursts = std::max(mostBursts, g.gBursts); });
    picture(3.0, "title-welcome");
    picture(13.0, "title-spelled");
    picture(18.0, "title-fireworks");
    w.host->at(2.0, ScriptHost::click(Point(256, 150))); // the playfield: nothing happens
    Ink welcome, spelled, credit;
    w.host->at(3.0, ScriptHost::call([&](ScriptHost&) { welcome = inkIn(140, 187); }));
    w.host->at(13.0, ScriptHost::call([&](ScriptHost&) {
                   spelled = inkIn(140, 187);
                   credit = inkIn(195, 205);
               }));
    const int32_t seedBefore = w.tb.randSeed;
    const int64_t ticks = timed([this] { g.TitleScreen(); }, 60.0);

    EXPECT_EQ(g.gAbort, 0);
    EXPECT_EQ(g.gBursts, 0);
    EXPECT_EQ(drawsBetween(seedBefore, w.tb.randSeed), 2 * 70); // two draws per firework
    EXPECT_GE(mostBursts, 10);
    EXPECT_LE(mostBursts, 30);
    // The tune, the four steps of the spelling, 240 to look, 70 fireworks 4 ticks apart.
    EXPECT_GE(ticks, 384 + 3 * 48 + 96 + 240 + 69 * 4);
    EXPECT_LE(ticks, 384 + 3 * 48 + 96 + 240 + 69 * 5 + 120);
    // "WELCOME TO" and the title, both centred at 48 points; the credit under them.
    for (const Ink& ink : {welcome, spelled, credit}) {
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(std::abs(ink.left + ink.right + 1 - Screen::width), 6);
    }
    const int64_t titleWidth = w.tb.qd.font.width("KIV TESMAROK", 48, Style());
    EXPECT_LE(std::abs(spelled.right - spelled.left + 1 - titleWidth), 8);
}

TEST_F(AttractScreens, AStartRequestCutsTheTitleShort) {
    struct Case {
        std::string label;
        double keyAt;
        int64_t least, most; // ticks the title took
    };
    const Case cases[] = {
        // A start request also ends the tune at its next row (6 or 12 ticks).
        {"during the greeting", 1.0, 60, 72},
        {"during the first letter: at the second", 7.0, 420, 432},
        {"during the fireworks: at once", 17.0, 17 * 60 - 1, 17 * 60 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameWorld fresh;
        fresh.setUpPlayfield();
        fresh.game.InitSound();
        fresh.host->at(c.keyAt, ScriptHost::key("r"));
        const int64_t start = fresh.game.gClock;
        fresh.game.TitleScreen();
        EXPECT_NE(fresh.game.gAbort, 0);
        EXPECT_GE(fresh.game.gClock - start, c.least);
        EXPECT_LE(fresh.game.gClock - start, c.most);
    }
}

TEST_F(AttractScreens, TheInstructionsShowThePointsAndTheCross) {
    picture(5.0, "instructions");
    const int64_t ticks = timed([this] { g.Instructions(); }, 20.0);
    EXPECT_GE(ticks, 600);
    EXPECT_LE(ticks, 601);
    EXPECT_EQ(g.bm16.right, 8);
    EXPECT_EQ(g.bm16.bottom, 8);
    // The cross stands right of "Use": a bar two pixels wide in its columns 7 and 8.
    const int64_t x = 256 + w.tb.qd.stringWidth("Use") + 8;
    for (int64_t row = 1; row <= 14; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(w.screen.pixel(x + 7, 150 + row));
        EXPECT_FALSE(w.screen.pixel(x + 8, 150 + row));
        EXPECT_EQ(w.screen.pixel(x + 2, 150 + row), row != 7 && row != 8);
    }
    // The two columns of values and the ICBM's trail from (102, 195) to (132, 227).
    EXPECT_FALSE(w.screen.pixel(102, 195));
    EXPECT_FALSE(w.screen.pixel(132, 227));
    for (const int64_t h : {102, 341}) { // the two headings at v 90
        SCOPED_TRACE(h);
        const Ink heading = inkIn(81, 91, h - 10, h + 140);
        EXPECT_GE(heading.left, h);
        EXPECT_LE(heading.left, h + 2);
    }
    EXPECT_FALSE(inkIn(99, 109, 152, 200).empty()); // "200"
    EXPECT_FALSE(inkIn(99, 109, 391, 420).empty()); // "5"
}

TEST_F(AttractScreens, TheHighScoresListOnlyScoredEntriesWithoutGaps) {
    g.gScores = {{{50000, "ACE"}, {0, " "}, {20000, "BEE"}, {12000, "CAT"}}};
    for (size_t k = 4; k < 10; ++k) g.gScores[k] = {0, " "};
    picture(2.0, "high-scores");
    const int64_t ticks = timed([this] { g.ShowHighScores(); }, 20.0);
    EXPECT_GE(ticks, 600);
    EXPECT_LE(ticks, 601);
    expectCentredLine(75);
    for (const int64_t v : {95, 110, 125}) {
        SCOPED_TRACE(v);
        const Ink score = inkIn(v - 9, v + 1, 0, 250);
        const Ink name = inkIn(v - 9, v + 1, 250, 512);
        ASSERT_FALSE(score.empty());
        ASSERT_FALSE(name.empty());
        EXPECT_LE(score.right, 240);
        EXPECT_GE(score.right, 236);
        EXPECT_GE(name.left, 260);
        EXPECT_LE(name.left, 262);
    }
    EXPECT_TRUE(inkIn(128, 249).empty()); // no fourth line
}

TEST_F(AttractScreens, AnEmptyTableShowsOnlyTheHeading) {
    g.gScores.fill(HighScore{0, " "});
    timed([this] { g.ShowHighScores(); }, 20.0);
    expectCentredLine(75);
    EXPECT_TRUE(inkIn(78, 249).empty());
}
