// ToolboxClockTest.cpp — ticks from the host's clock and the vertical-blank passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Hosts.h"
#include "support/World.h"

namespace {

// A task that re-arms itself and counts its passes.
struct EveryTick {
    // The toolbox queues the task by address and the callback captures this, so an EveryTick must
    // stay where it was built for as long as passes can run.
    VBLTask task;
    int passes = 0;
    explicit EveryTick(Toolbox& tb) {
        task.vblCount = 1;
        task.vblAddr = [this] {
            ++passes;
            // A task's count is down to 0 when it runs, and 0 means dormant. Setting it back to 1
            // makes it due again at the very next pass.
            task.vblCount = 1;
        };
        tb.vInstall(task);
    }
};

using ManualWorld = ScriptedToolbox<ManualClockHost>;

} // namespace

TEST(ToolboxClock, WaitForNextTickAfterConstructionTakesTenIdles) {
    ManualWorld w;
    EveryTick counter(w.tb);
    // The wait is made of host idles, ten of them to reach tick 1, and that tick's pass has
    // already run when it returns.
    w.tb.waitForNextTick();
    EXPECT_EQ(w.host->idles, 10);
    EXPECT_EQ(w.tb.ticks(), 1);
    EXPECT_EQ(counter.passes, 1);
}

TEST(ToolboxClock, ClockJumpRunsEveryMissedPassInsideOneCall) {
    ManualWorld w;
    EveryTick counter(w.tb);
    const int64_t before = w.tb.tickCount();
    w.host->clock += 0.5;
    // Half a second is 30 ticks. Reading the count is enough to run the 30 missed passes; no
    // service() call is needed.
    EXPECT_EQ(w.tb.tickCount(), before + 30);
    EXPECT_EQ(counter.passes, 30);
}

TEST(ToolboxClock, TicksAreTruncatedNotRounded) {
    struct Case {
        double seconds;
        int64_t ticks;
    };
    // 59.999/60 of a second is 59.999 ticks, which rounding would make 60; the count must stay at
    // 59 until the tick is complete.
    for (const Case& c : {Case{59.999 / 60, 59}, Case{0.999 / 60, 0}, Case{0.999, 59},
                          Case{1.0, 60}, Case{59.999, 3599}}) {
        SCOPED_TRACE(c.seconds);
        ManualWorld w;
        w.host->clock = c.seconds;
        EXPECT_EQ(w.tb.tickCount(), c.ticks);
    }
}

TEST(ToolboxClock, ClockStepsBackRunNoPassUntilCaughtUp) {
    ManualWorld w;
    EveryTick counter(w.tb);
    w.host->clock = 1.0;
    w.tb.service();
    w.host->clock = 0.5;
    EXPECT_EQ(w.tb.tickCount(), 30);
    w.host->clock = 1.0 + 1.0 / 60.0;
    w.tb.service();
    EXPECT_EQ(counter.passes, 61);
}

TEST(ToolboxClock, CountedTaskRunsOnItsPassThenStaysDormant) {
    World w;
    int runs = 0;
    VBLTask task;
    // Each pass takes one off the count, 3 to 2 to 1 to 0, and the callback runs on the pass that
    // reaches 0. Later passes leave a count of 0 alone.
    task.vblCount = 3;
    task.vblAddr = [&] { ++runs; };
    w.tb.vInstall(task);
    w.tb.waitForNextTick();
    w.tb.waitForNextTick();
    EXPECT_EQ(runs, 0);
    w.tb.waitForNextTick();
    EXPECT_EQ(runs, 1);
    for (int i = 0; i < 5; ++i) w.tb.waitForNextTick();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(task.vblCount, 0);
}

TEST(ToolboxClock, InstallIsByIdentityAndRemoveTakesItOut) {
    World w;
    VBLTask a, b;
    w.tb.vInstall(a);
    w.tb.vInstall(a);
    w.tb.vInstall(b);
    // The second install of a changes nothing, and the queue keeps the order of installation.
    EXPECT_EQ(w.tb.vblQueue(), (std::vector<VBLTask*>{&a, &b}));
    w.tb.vRemove(a);
    EXPECT_EQ(w.tb.vblQueue(), (std::vector<VBLTask*>{&b}));
    w.tb.vRemove(a); // not installed: nothing happens
    EXPECT_EQ(w.tb.vblQueue().size(), 1u);
}

TEST(ToolboxClock, PassOrderAndChangesDuringAPass) {
    World w;
    std::vector<std::string> log;
    VBLTask first, second, late;
    late.vblAddr = [&] { log.push_back("late"); };
    first.vblCount = 1;
    first.vblAddr = [&] {
        log.push_back("first");
        late.vblCount = 1;
        w.tb.vInstall(late);  // first serviced in the next pass
        w.tb.vRemove(second); // still serviced in this pass
    };
    second.vblCount = 1;
    second.vblAddr = [&] { log.push_back("second"); };
    // soundVBL is serviced without being installed, after the queued tasks. A pass works on the
    // queue as it stood at its start, which is why changes made by first show only in the next
    // one.
    w.tb.soundVBL.vblCount = 1;
    w.tb.soundVBL.vblAddr = [&] { log.push_back("sound"); };
    w.tb.vInstall(first);
    w.tb.vInstall(second);
    w.tb.waitForNextTick();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "sound"}));
    w.tb.waitForNextTick();
    // first and soundVBL did not re-arm themselves and second is out of the queue, so late alone
    // is due in this pass.
    EXPECT_EQ(log.back(), "late");
}

TEST(ToolboxClock, DueTaskWithoutCallbackJustGoesDormant) {
    World w;
    VBLTask task;
    // vblAddr is left unset, so the pass must count the task down to 0 without trying to call
    // anything.
    task.vblCount = 1;
    w.tb.vInstall(task);
    w.tb.waitForNextTick();
    EXPECT_EQ(task.vblCount, 0);
}
