// DialogShapes.h — pixel work shared by the dialog drawing and the modal loop: inking
// span lists on the screen, and the fixed shapes of radio buttons and button highlights.
#pragma once

#include <cstdint>
#include <vector>

#include "quickdraw/Geometry.h"
#include "quickdraw/Screen.h"
#include "quickdraw/Spans.h"

enum class Ink { black, white, invert };

// Inks the spans, moved by origin, for a writer holding the screen's lock. Pixels off
// the screen are skipped, columns beyond either edge too (they never spill into the
// next row).
void inkSpans(Screen::Bits& bits, const std::vector<Span>& spans, Point origin, Ink ink);
// One span per row of the rectangle.
std::vector<Span> rectSpans(const Rect& rect);

// The circle of a radio button, 12 pixels across, centred on the item's height.
struct RadioCircle {
    Rect ring;        // set black, then
    Rect inside;      // cleared: a one-pixel circle
    Rect thickInside; // cleared instead while the mouse holds the radio: a two-pixel circle
    Rect dot;         // set black when the radio is on
};
RadioCircle radioCircle(const Rect& item);

// A push button's pressed look: its rounded inside, inverted.
inline constexpr int64_t buttonCorner = 16;
inline constexpr int64_t highlightCorner = 14;
inline Rect buttonHighlight(const Rect& item) { return item.insetBy(1, 1); }
