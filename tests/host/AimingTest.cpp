// AimingTest.cpp — the cross-hair without a mouse: a key's fine first step and its speed
// growing to the top speed, the stick's dead zone and full tilt, the aiming band's pin,
// the arrow cursor (no aiming), the real mouse taking over, and firing at the cross-hair.
#include <gtest/gtest.h>

#include <vector>

#include "QuietInputHost.h"
#include "host/Aiming.h"

namespace {

// The input hand-over alone (the rest of a host is never called here).
using Hand = QuietInputHost;

const Rect band(16, 75, 496, 234); // the aiming band, inclusive
using D = Aiming::Direction;

} // namespace

TEST(Aiming, KeysAndTheStickMoveTheCrossHairWithAcceleration) {
    struct Case {
        const char* what;
        std::vector<D> keys;
        double tiltX, tiltY;
        int ticks;
        Point from, to;
    };
    const std::vector<Case> cases = {
        {"one tick of a key: one pixel", {D::right}, 0, 0, 1, {256, 150}, {257, 150}},
        {"three ticks: 1 + 1.25 + 1.5", {D::left}, 0, 0, 3, {256, 150}, {252, 150}},
        {"held a second: at the top speed after 28 ticks",
         {D::down},
         0,
         0,
         60,
         {256, 80},
         {256, 234}}, // 1+...+7.75 = 245 over 28 ticks, then 8 a tick: pinned at the band
        {"two keys: diagonal", {D::up, D::right}, 0, 0, 2, {256, 150}, {258, 148}},
        {"opposite keys cancel", {D::up, D::down}, 0, 0, 10, {256, 150}, {256, 150}},
        {"the stick at full tilt: 8 a tick", {}, 1.0, 0, 5, {100, 150}, {140, 150}},
        {"the stick half tilted: 8 x (0.375)^2 a tick", {}, 0, -0.5, 8, {256, 150}, {256, 141}},
        {"the stick in its dead zone", {}, 0.15, -0.19, 30, {256, 150}, {256, 150}},
        {"the band's pin holds it", {D::left}, -1.0, 0, 30, {30, 150}, {16, 150}},
        {"a pointer outside the band starts at the band's edge",
         {D::right},
         0,
         0,
         1,
         {300, 20},
         {301, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hand hand;
        Aiming aiming(hand);
        hand.setCursor(CursorKind::cross, band);
        hand.mouseMoved(c.from);
        for (D key : c.keys) aiming.hold(key, true);
        aiming.tilt(c.tiltX, c.tiltY);
        for (int i = 0; i < c.ticks; ++i) aiming.step();
        EXPECT_EQ(hand.cursorState().mouse, c.to);
    }
}

TEST(Aiming, OnlyTheCrossHairIsAimedAndTheMouseTakesOver) {
    Hand hand;
    Aiming aiming(hand);
    hand.setCursor(CursorKind::arrow, Rect(0, 0, 511, 341));
    hand.mouseMoved(Point(256, 150));
    aiming.hold(D::right, true);
    EXPECT_FALSE(aiming.step());
    EXPECT_FALSE(aiming.fire()); // no cross-hair, no shot: the key means nothing here
    EXPECT_FALSE(hand.takeEvent().has_value());

    hand.setCursor(CursorKind::cross, band);
    aiming.hold(D::right, false);
    aiming.hold(D::right, true); // a fresh press: the fine first step again
    EXPECT_TRUE(aiming.step());
    EXPECT_EQ(hand.cursorState().mouse, Point(257, 150));
    hand.mouseMoved(Point(400, 200)); // the real mouse moves: aiming goes on from there
    aiming.step();
    EXPECT_EQ(hand.cursorState().mouse.v, 200);
    EXPECT_GT(hand.cursorState().mouse.h, 400);
}

TEST(Aiming, FiringClicksAtTheCrossHair) {
    Hand hand;
    Aiming aiming(hand);
    hand.setCursor(CursorKind::cross, band);
    hand.mouseMoved(Point(600, 10)); // off the band: the shot goes to the band's corner
    ASSERT_TRUE(aiming.fire());
    const std::optional<HostEvent> press = hand.takeEvent();
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(*press, HostEvent::mouseDown(Point(496, 75)));
    EXPECT_TRUE(hand.takeClick());
    EXPECT_FALSE(hand.mouse().down); // pressed and released
}
