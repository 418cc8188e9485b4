// ScriptHostTest.cpp — the script's order, the key bytes and the waiting dialog click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/World.h"
#include "toolbox/Dialog.h"

namespace {
// Taking an event also applies the script actions that are due, so draining runs the script up to
// the host's present time as well as emptying the queue.
std::vector<HostEvent> drain(ScriptHost& host) {
    std::vector<HostEvent> out;
    while (std::optional<HostEvent> e = host.takeEvent()) out.push_back(*e);
    return out;
}
} // namespace

// Actions run by time, and equal times keep the order they were added in: 1, 2, 3 and 4 all fall
// at 1.0 though 5, due at 2.0, was added before 4.
TEST(ScriptHost, EqualTimesKeepInsertionOrderAcrossCalls) {
    ScriptHost host;
    std::vector<int> order;
    auto note = [&](int n) {
        // The number is captured by value because the action runs long after note has returned.
        return ScriptHost::call([&order, n](ScriptHost&) { order.push_back(n); });
    };
    host.at(1.0, note(1), note(2));
    host.at(0.5, note(0));
    host.at(1.0, note(3));
    host.at(2.0, note(5));
    host.at(1.0, note(4));
    while (host.time() < 2.0) host.idle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ScriptHost, OnlyIdleAndTakeEventApplyActions) {
    ScriptHost host;
    host.at(0.0, ScriptHost::moveMouse(Point(7, 8)));
    // Reading the clock must leave the due move unapplied, so the mouse still stands at its
    // starting point.
    host.now();
    EXPECT_EQ(host.mouse().where, Point(256, 150));
    EXPECT_FALSE(host.takeEvent()); // applies the due move, queues nothing
    EXPECT_EQ(host.mouse().where, Point(7, 8));
}

TEST(ScriptHost, ClickQueuesAPressAndCountsOnce) {
    ScriptHost host;
    host.at(0.0, ScriptHost::click(Point(3, 4)));
    // The click is due but not yet applied, so this flush finds nothing to discard and the press
    // still arrives in the drain below.
    host.flushEvents();
    ASSERT_EQ(drain(host), (std::vector<HostEvent>{HostEvent::mouseDown(Point(3, 4))}));
    EXPECT_FALSE(host.mouse().down);
    host.flushEvents(); // a pending click survives a flush
    EXPECT_TRUE(host.takeClick());
    EXPECT_FALSE(host.takeClick());
}

TEST(ScriptHost, KeyBytes) {
    struct Case {
        std::string character;
        uint8_t byte;
    };
    // A carriage return and line feed together count as one character, and a character outside
    // ASCII gives a single 63 ('?') however many UTF-8 bytes it has.
    for (const Case& c : {Case{"\r\n", 10}, Case{"\r", 13}, Case{" ", 32}, Case{"q", 'q'},
                          Case{"\xC3\xA9", 63}, Case{"\xE2\x82\xAC", 63}}) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(ScriptHost::keyByte(c.character), c.byte);
    }
    ScriptHost host;
    // Six bytes of text make four key presses, since the two-byte letter and the line ending each
    // count once.
    host.at(0.0, ScriptHost::typeText("a\xC3\xA9\r\nb"));
    EXPECT_EQ(drain(host),
              (std::vector<HostEvent>{HostEvent::keyDown('a'), HostEvent::keyDown(63),
                                      HostEvent::keyDown(10), HostEvent::keyDown('b')}));
}

TEST(ScriptHost, DialogClickWaitsForADialogAndHoldsBackLaterActions) {
    World w;
    bool called = false;
    w.host->at(0.6, ScriptHost::dialogItem(1));
    w.host->at(0.7, ScriptHost::call([&](ScriptHost&) { called = true; }));
    w.idleUntil(1.0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(drain(*w.host).empty());
    // Opening the dialog releases the click held since 0.6, and the call behind it follows in the
    // same drain.
    w.tb.getNewDialog(302, "");
    const std::vector<HostEvent> events = drain(*w.host);
    EXPECT_TRUE(called);
    EXPECT_EQ(events, (std::vector<HostEvent>{HostEvent::mouseDown(Point(355, 180))}));
    EXPECT_EQ(w.host->mouse().where, Point(355, 180));
    EXPECT_FALSE(w.host->takeClick()); // a dialog click leaves the click count alone
}

TEST(ScriptHost, DialogClickOnAMissingItemIsReported) {
    World w;
    std::vector<int64_t> reported;
    w.host->onBadDialogItem = [&](int64_t id, int64_t item) { reported = {id, item}; };
    w.tb.getNewDialog(301, "1");
    w.host->at(0.0, ScriptHost::dialogItem(4));
    // The bad item goes to the callback as dialog id and item number, and no press is queued.
    EXPECT_FALSE(w.host->takeEvent());
    EXPECT_EQ(reported, (std::vector<int64_t>{301, 4}));
}

TEST(ScriptHost, FilesAndVolume) {
    ScriptHost host;
    EXPECT_FALSE(host.readFile("x"));
    host.writeFile("x", {1});
    // A second write replaces the whole file instead of appending.
    host.writeFile("x", {2, 3});
    EXPECT_EQ(host.readFile("x"), (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(host.soundVolume(), 7);
}
