// Spans.h — shapes as lists of horizontal spans: the rounded rectangle shared by the
// push buttons and the dialogs, and the oval of the radio buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "quickdraw/Geometry.h"

struct Span {
    int64_t v;     // row
    int64_t left;  // first column
    int64_t right; // end column, excluded
    bool operator==(const Span&) const = default;
};

// One span per row of the rectangle, inset at the corners of diameter `diameter`.
std::vector<Span> roundRectSpans(const Rect& rect, int64_t diameter);
// The oval inscribed in the rectangle; rows it does not touch have no span.
std::vector<Span> ovalSpans(const Rect& rect);
