// InputHostTest.cpp — a press on a button counts where it was released: the window's
// release place is kept for the game's first reading after it has taken the press, so a
// pointer that moves on at once (within the same wait, or before the game looked) loses
// no click; a press released off the button still selects nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "QuietInputHost.h"
#include "host/InputHost.h"
#include "quickdraw/Screen.h"
#include "toolbox/Toolbox.h"

namespace {

using WindowStep = std::function<void(InputHost&)>;

// The window side of a desktop or page host on a virtual clock: each of the game's waits
// runs the window's next step, as the window's own thread or handlers run meanwhile.
class WindowHost : public QuietInputHost {
public:
    std::vector<WindowStep> steps;

    double now() override { return time; }
    void idle() override {
        time += 1.0 / 600.0;
        if (next < steps.size()) steps[next++](*this);
    }

private:
    double time = 0.0;
    size_t next = 0;
};

const Rect buttonRect(20, 2, 90, 22); // window-strip local
const Point on(50 + 1, 10 + 317);     // screen points over the button and beside it
const Point off(200, 330);

WindowStep release(Point p) {
    return [p](InputHost& h) { h.mouseUp(p); };
}
WindowStep move(Point p) {
    return [p](InputHost& h) { h.mouseMoved(p); };
}
WindowStep both(WindowStep a, WindowStep b) {
    return [a, b](InputHost& h) {
        a(h);
        b(h);
    };
}
const WindowStep hold = [](InputHost&) {};

} // namespace

TEST(InputHost, APressCountsWhereItWasReleased) {
    struct Case {
        const char* what;
        std::vector<WindowStep> beforeTheGameLooks; // after the press, before the game's poll
        std::vector<WindowStep> whileTracked;       // one per wait of the tracking
        int64_t part;
    };
    const std::vector<Case> cases = {
        {"released on the button, moved off in the same wait",
         {},
         {hold, both(release(on), move(off))},
         Toolbox::inButton},
        {"clicked and moved off before the game looked",
         {release(on), move(off)},
         {},
         Toolbox::inButton},
        {"held, off and back on, released on, moved off",
         {},
         {move(off), move(on), both(release(on), move(off))},
         Toolbox::inButton},
        {"moved off and released there", {}, {move(off), release(off)}, 0},
        {"released off, then moved back on", {}, {move(off), both(release(off), move(on))}, 0},
        {"clicked off, moved on before the game looked",
         {move(off), release(off), move(on)},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = std::make_shared<WindowHost>();
        Screen screen;
        Toolbox tb(host, screen);
        Toolbox::Control& button = tb.newControl(buttonRect, "Play");
        host->mouseDown(on);
        for (const WindowStep& step : c.beforeTheGameLooks) step(*host);
        host->steps = c.whileTracked;
        tb.getMouse(); // the game's event poll reads the pointer for its cursor first
        Toolbox::EventRecord event;
        ASSERT_TRUE(tb.getNextEvent(event));
        ASSERT_EQ(event.what, Toolbox::mouseDown);
        EXPECT_EQ(tb.trackControl(button), c.part);
        EXPECT_EQ(button.hilite, 0);
    }
}

TEST(InputHost, TheReleasePlaceIsReadOnceThenThePointerAsItIs) {
    WindowHost host;
    host.mouseDown(on);
    EXPECT_TRUE(host.takeEvent().has_value());
    host.mouseUp(on);
    host.mouseMoved(off);
    EXPECT_EQ(host.mouse(), (MouseState{on, false}));
    EXPECT_EQ(host.mouse(), (MouseState{off, false}));
    EXPECT_EQ(host.cursorState().mouse, off); // the drawn cursor was never held back
    // A new press makes the old release's place void.
    host.mouseUp(on);
    host.mouseDown(off);
    EXPECT_TRUE(host.takeEvent().has_value());
    EXPECT_EQ(host.mouse(), (MouseState{off, true}));
}
