// ScreenDiff.h — where two pictures of the screen differ, for tests that a drawing keeps
// inside its bounds.
//
//   const Screen::Snapshot before = w.screen.snapshot();
//   ... draw ...
//   EXPECT_EQ(changedOutside(before.bytes, w.screen.snapshot().bytes, dialogFrame), 0);
#pragma once

#include <cstdint>

#include "quickdraw/Screen.h"

// The pixels outside `inside` (screen coordinates) that differ between a and b.
inline int64_t changedOutside(const Screen::Bits& a, const Screen::Bits& b, const Rect& inside) {
    int64_t changed = 0;
    for (int64_t v = 0; v < Screen::height; ++v)
        for (int64_t h = 0; h < Screen::width; ++h) {
            const int64_t i = screenbits::index(h, v);
            if (!inside.contains(Point(h, v)) && screenbits::test(a, i) != screenbits::test(b, i))
                ++changed;
        }
    return changed;
}
