// ReplayPaceTest.cpp — a watched replay's pace on a scripted real clock: which recorded
// second is due when, under pause, step, speeds and jumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ReplayPace.h"

namespace {

// One thing that happens: the viewer's key at real time `now`, or the game asking
// whether `recorded` is due at `now`.
struct Step {
    char what; // 'd' due?, 'p' pause, 's' step, 'f' faster, 'l' slower, 'j' jump on, 'b' back
    double recorded = 0;
    double now = 0;
    bool due = false;
};

constexpr double tick = 1.0 / 60.0;

} // namespace

TEST(ReplayPace, TheRecordedSecondIsDueWhenTheViewersClockReachesIt) {
    struct Case {
        const char* what;
        double from;
        std::vector<Step> steps;
        double speed = 1;
    };
    const std::vector<Case> cases = {
        {"real speed from the first reading",
         0,
         {{'d', 0, 100, true}, {'d', 1, 100.5, false}, {'d', 1, 101, true}}},
        {"before `from` at full speed, then real speed from there",
         10,
         {{'d', 5, 0, true}, {'d', 10, 0, true}, {'d', 11, 0.5, false}, {'d', 11, 1, true}}},
        {"twice as fast from the key on",
         0,
         {{'d', 0, 0, true}, {'f', 0, 1}, {'d', 3, 1.9, false}, {'d', 3, 2, true}},
         2},
        {"no faster than 4x",
         0,
         {{'d', 0, 0, true}, {'f', 0, 0}, {'f', 0, 0}, {'f', 0, 0}, {'d', 4, 1, true}},
         4},
        {"half speed, and no slower",
         0,
         {{'d', 0, 0, true}, {'l', 0, 0}, {'l', 0, 0}, {'d', 1, 1.9, false}, {'d', 1, 2, true}},
         0.5},
        {"paused, nothing more is due; a step gives one tick",
         0,
         {{'d', 0, 0, true},
          {'d', 1, 1, true},
          {'p', 0, 1},
          {'d', 1 + tick, 50, false},
          {'s'},
          {'d', 1 + tick, 50, true},
          {'d', 1 + 2 * tick, 50, false},
          {'p', 0, 50},
          {'d', 1 + 2 * tick, 50 + 2 * tick, true}}},
        {"a jump on: ten seconds at full speed, then real speed again",
         0,
         {{'d', 0, 0, true},
          {'d', 3, 3, true},
          {'j'},
          {'d', 12.9, 3, true},
          {'d', 13, 3, true},
          {'d', 13.5, 3.1, false},
          {'d', 13.5, 3.5, true}}},
        {"a jump back: from the start at full speed, then paused at 2x as before",
         0,
         {{'d', 0, 0, true},
          {'f', 0, 0},
          {'d', 40, 20, true},
          {'p', 0, 20},
          {'b'},
          {'d', 0, 21, true},
          {'d', 29.9, 21, true},
          {'d', 30, 21, true},
          {'d', 30 + tick, 500, false},
          {'p', 0, 500},
          {'d', 31, 500.4, false},
          {'d', 31, 500.5, true}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayPace pace(c.from);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.what) {
            case 'd':
                EXPECT_EQ(pace.due(s.recorded, s.now), s.due);
                break;
            case 'p':
                pace.pause(s.now);
                break;
            case 's':
                pace.step();
                break;
            case 'f':
                pace.faster(s.now);
                break;
            case 'l':
                pace.slower(s.now);
                break;
            case 'j':
                pace.forward();
                break;
            case 'b':
                pace.startAgain(pace.backTarget());
                break;
            }
        }
        EXPECT_EQ(pace.speed(), c.speed);
    }
}

// Back goes ten seconds before what was shown last, never before the start.
TEST(ReplayPace, AJumpBackLandsTenSecondsBeforeTheLastShownSecond) {
    struct Case {
        double shown;
        double back;
    };
    for (const Case& c : {Case{25, 15}, Case{4, 0}}) {
        SCOPED_TRACE(c.shown);
        ReplayPace pace(0);
        ASSERT_TRUE(pace.due(0, 0));
        ASSERT_TRUE(pace.due(c.shown, c.shown));
        EXPECT_DOUBLE_EQ(pace.backTarget(), c.back);
    }
}

// While the replay runs at full speed to where a jump or the start took it, the viewer
// is already there: back goes ten seconds before that, however far the run has come.
TEST(ReplayPace, AJumpBackDuringARunToAJumpsEndCountsFromThatEnd) {
    ReplayPace pace(0);
    ASSERT_TRUE(pace.due(0, 0));
    ASSERT_TRUE(pace.due(35, 35));
    pace.startAgain(pace.backTarget()); // to 25
    ASSERT_TRUE(pace.due(3, 36));       // running there
    EXPECT_DOUBLE_EQ(pace.backTarget(), 15);
    pace.forward(); // to 35
    ASSERT_TRUE(pace.due(20, 36));
    EXPECT_DOUBLE_EQ(pace.backTarget(), 25);
}
