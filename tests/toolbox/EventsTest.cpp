// EventsTest.cpp — event records, the mouse and its pin, the cursor, the random
// sequence and the file result codes.
#include <gtest/gtest.h>

#include "support/Hosts.h"
#include "support/World.h"

namespace {

// A scripted host that counts the toolbox's calls and can refuse writes.
class CountingHost : public RefusingHost<> {
public:
    // Both overrides count the call and then pass it on to ScriptHost, so scripted input and the
    // recorded cursor and pin still work.
    int idles = 0;
    int cursorCalls = 0;
    void idle() override {
        ++idles;
        ScriptHost::idle();
    }
    void setCursor(CursorKind kind, const Rect& pin) override {
        ++cursorCalls;
        ScriptHost::setCursor(kind, pin);
    }
};

using CountingWorld = ScriptedToolbox<CountingHost>;

} // namespace

TEST(Events, NoEventIdlesOnceAndFillsANullRecord) {
    CountingWorld w;
    // The record starts full of nines, so the checks show that getNextEvent overwrites these
    // fields even when it returns false.
    Toolbox::EventRecord e{9, 9, Point(9, 9)};
    EXPECT_FALSE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::nullEvent);
    EXPECT_EQ(e.message, 0);
    EXPECT_EQ(e.where, Point(0, 0));
    EXPECT_EQ(w.host->idles, 1);
}

TEST(Events, UpdateComesBeforeQueuedInput) {
    World w;
    // The new window leaves an update pending. The key is already due at time 0, yet it has to
    // wait for the second call.
    w.tb.newWindow();
    w.host->at(0, ScriptHost::key("a"));
    Toolbox::EventRecord e;
    ASSERT_TRUE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::updateEvt);
    ASSERT_TRUE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::keyDown);
    EXPECT_EQ(e.message, 'a');
}

TEST(Events, MousePressesArePinnedAndKeysCarryTheCurrentPointer) {
    World w;
    w.host->at(0, ScriptHost::click(Point(-5, 400)));
    Toolbox::EventRecord e;
    ASSERT_TRUE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::mouseDown);
    // Points are (h, v), and each axis is clamped on its own: h -5 rises to 0 and v 400 drops to
    // 341, the lowest row the default pin allows.
    EXPECT_EQ(e.where, Point(0, 341));
    w.host->at(0, ScriptHost::key("A"), ScriptHost::moveMouse(Point(40, 30)));
    ASSERT_TRUE(w.tb.getNextEvent(e));
    EXPECT_EQ(e.what, Toolbox::keyDown);
    EXPECT_EQ(e.message, 65);
    EXPECT_EQ(e.where, Point(40, 30)); // where the pointer is now, not where it was
}

TEST(Events, ButtonConsumesPendingClicks) {
    World w;
    w.host->at(0, ScriptHost::click(Point(10, 10)));
    // The idle takes in the click due at time 0, so the first button() finds it waiting and uses
    // it up, and the second finds nothing.
    w.host->idle();
    EXPECT_TRUE(w.tb.button());
    EXPECT_FALSE(w.tb.button());
}

TEST(Events, GetMouseIsLocalToTheCurrentPort) {
    World w;
    w.host->at(0, ScriptHost::moveMouse(Point(10, 320)));
    w.host->idle();
    w.tb.setPort(w.tb.windowPort);
    // The window port's origin is at screen (1, 317), so (10, 320) becomes (9, 3). mousePoint
    // stays in screen coordinates whatever the port.
    EXPECT_EQ(w.tb.getMouse(), Point(9, 3));
    EXPECT_EQ(w.tb.mousePoint(), Point(10, 320));
}

TEST(Events, PinLimitsAreInclusive) {
    World w;
    w.tb.setCrsrPin(Rect(0, 200, 511, 290));
    struct Case {
        Point in, out;
    };
    // The pin's right and bottom edges are themselves allowed: (600, 300) goes to (511, 290), not
    // (510, 289), and v 290 in the last case is left alone.
    for (const Case& c :
         {Case{Point(100, 100), Point(100, 200)}, Case{Point(600, 300), Point(511, 290)},
          Case{Point(-1, 290), Point(0, 290)}}) {
        SCOPED_TRACE(testing::Message() << c.in.h << "," << c.in.v);
        EXPECT_EQ(w.tb.pin(c.in), c.out);
    }
}

TEST(Events, CursorReachesTheHostOnlyOnChangeButPinAlways) {
    CountingWorld w;
    w.tb.setCursor(CursorKind::cross);
    w.tb.setCursor(CursorKind::cross);
    EXPECT_EQ(w.host->cursorCalls, 1);
    w.tb.setCrsrPin(Rect(0, 0, 100, 100));
    w.tb.setCrsrPin(Rect(0, 0, 100, 100));
    // One call for the cursor and one for each pin, though the second pin equals the first.
    // Setting a pin must also hand on the current cursor, which stays a cross.
    EXPECT_EQ(w.host->cursorCalls, 3);
    EXPECT_EQ(w.host->cursor(), CursorKind::cross);
    EXPECT_EQ(w.host->pin(), Rect(0, 0, 100, 100));
}

TEST(Random, MinimalStandardSequenceFromSeedOne) {
    World w;
    // Each result is the low 16 bits of the new seed read as signed. From 1 the seeds run 16807,
    // 282475249, 1622650073; the last has low bits 44249, which reads as 44249 - 65536 = -21287.
    for (int expected : {16807, 15089, -21287, 3114}) EXPECT_EQ(w.tb.random(), expected);
}

TEST(Random, ALowHalfOf0x8000GivesZeroAndSeedZeroIsStuck) {
    World w;
    // The seed whose next value has low 16 bits 0x8000: found by stepping the
    // generator from seed 1 until it appears.
    int32_t seed = 1;
    for (;;) {
        const int64_t next = static_cast<int64_t>(seed & 0x7FFFFFFF) * 16807 % 2147483647;
        // Leaving before the assignment keeps the predecessor in seed, so the random() call below
        // is the one that produces the 0x8000 value.
        if ((next & 0xFFFF) == 0x8000) break;
        seed = static_cast<int32_t>(next);
    }
    w.tb.randSeed = seed;
    // Read as signed, 0x8000 would be -32768; random() returns 0 in its place, but the seed still
    // advances.
    EXPECT_EQ(w.tb.random(), 0);
    EXPECT_EQ(w.tb.randSeed & 0xFFFF, 0x8000);
    // Zero times the multiplier is zero, so the generator can never leave this seed.
    w.tb.randSeed = 0;
    EXPECT_EQ(w.tb.random(), 0);
    EXPECT_EQ(w.tb.randSeed, 0);
}

TEST(Random, SignBitOfTheSeedIsIgnored) {
    World w;
    // With the top bit masked off this seed is 1, so the first result is that of seed one.
    w.tb.randSeed = static_cast<int32_t>(0x80000001u);
    EXPECT_EQ(w.tb.random(), 16807);
}

TEST(Files, ResultCodes) {
    CountingWorld w;
    const Toolbox::FileResult missing = w.tb.readFile("KTscores");
    EXPECT_EQ(missing.result, Toolbox::fnfErr);
    EXPECT_TRUE(missing.bytes.empty());
    EXPECT_EQ(w.tb.writeFile("KTscores", {1, 2, 3}), Toolbox::noErr);
    EXPECT_EQ(w.tb.readFile("KTscores").bytes, (std::vector<uint8_t>{1, 2, 3}));
    w.host->refuseWrites(true);
    // A refused write comes back as a result code, and no exception reaches the caller.
    EXPECT_EQ(w.tb.writeFile("KTscores", {4}), -34);
}
