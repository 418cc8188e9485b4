// ScreenDiff.h — where two pictures of the screen differ, for tests that a drawing keeps
// inside its bounds.
//
//   const Screen::Snapshot before = w.screen.snapshot();
//   ... draw ...
//   EXPECT_EQ(changedOutside(before.bytes, w.screen.snapshot().bytes, dialogFrame), 0);
#pragma once

#include <cstdint>

#include "quickdraw/Screen.h"

// The pixels outside `inside` (screen coordinates) that differ between a and b. Equal
// bytes are skipped whole, so that a test may call it at every tick.
inline int64_t changedOutside(const Screen::Bits& a, const Screen::Bits& b, const Rect& inside) {
    int64_t changed = 0;
    for (size_t byte = 0; byte < a.size(); ++byte) {
        if (a[byte] == b[byte]) continue;
        for (int64_t bit = 0; bit < 8; ++bit) {
            const int64_t i = static_cast<int64_t>(byte) * 8 + bit;
            const Point p(i % Screen::width, i / Screen::width);
            if (!inside.contains(p) && screenbits::test(a, i) != screenbits::test(b, i)) ++changed;
        }
    }
    return changed;
}
