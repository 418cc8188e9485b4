// GrafPort.h — a drawing port: where local coordinates land on the screen (origin),
// what they may touch (portRect) and the pen and text settings.
#pragma once

#include <cstdint>

#include "quickdraw/Geometry.h"

struct GrafPort {
    Rect portRect; // the drawing area, local coordinates
    Point origin;  // screen position of local (0, 0)
    Point pnLoc;   // pen location, local
    Pat pnPat = Pat::black;
    Pat bkPat = Pat::white;
    int64_t txSize = 0; // points; 0 means 12
    Style txFace;
    int64_t txMode = 1; // 3 clears the text's pixels, anything else sets them

    GrafPort(const Rect& rect, Point origin_) : portRect(rect), origin(origin_) {}
};
