// FillRowsTest.cpp — fills that cover whole screen rows (the playfield's clearing) take a
// shorter road than narrower ones; they must paint exactly the same pixels: the rows
// the port and the screen leave, and nothing above, below or in the pattern's stead.
#include <gtest/gtest.h>

#include "quickdraw/QuickDraw.h"

namespace {

struct Canvas {
    Screen screen;
    GrafPort port{Rect(0, 0, 512, 317), Point(0, 0)};
    QuickDraw qd{screen, port};
};

TEST(FillRows, WholeRowsPaintExactlyTheClippedRows) {
    struct Case {
        const char* name;
        Rect rect; // port-local
        Point origin;
        Pat pat;
        int64_t top, bottom; // screen rows that change
    };
    const Case cases[] = {
        {"the playfield black", Rect(0, 0, 512, 317), Point(0, 0), Pat::black, 0, 317},
        {"wider than the screen", Rect(-40, 5, 600, 9), Point(0, 0), Pat::black, 5, 9},
        {"cut by the port's bottom", Rect(0, 300, 512, 400), Point(0, 0), Pat::white, 300, 317},
        {"moved by the origin", Rect(0, 0, 512, 20), Point(0, 10), Pat::white, 10, 30},
        {"gray, the long road", Rect(0, 2, 512, 4), Point(0, 0), Pat::gray, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        // A gray screen, so that a white or black fill shows where it reached.
        canvas.port.portRect = Rect(0, 0, 512, 342);
        canvas.qd.fillRect(Rect(0, 0, 512, 342), Pat::gray);
        canvas.port.portRect = Rect(0, 0, 512, 317);
        canvas.port.origin = c.origin;
        canvas.qd.fillRect(c.rect, c.pat);
        for (int64_t v = 0; v < Screen::height; ++v)
            for (int64_t h = 0; h < Screen::width; ++h) {
                const bool filled = c.top <= v && v < c.bottom;
                const Pat expected = filled ? c.pat : Pat::gray;
                const int64_t localV = filled ? v - c.origin.v : v;
                ASSERT_EQ(canvas.screen.pixel(h, v),
                          QuickDraw::patternInks(expected, h - (filled ? c.origin.h : 0), localV))
                    << "h " << h << " v " << v;
            }
    }
}

} // namespace
