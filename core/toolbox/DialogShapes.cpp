// DialogShapes.cpp — span inking and the radio circle's geometry.
#include "toolbox/DialogShapes.h"

#include <algorithm>

void inkSpans(Screen::Bits& bits, const std::vector<Span>& spans, Point origin, Ink ink) {
    for (const Span& s : spans) {
        const int64_t v = s.v + origin.v;
        if (v < 0 || v >= Screen::height) continue;
        const int64_t h0 = std::max<int64_t>(s.left + origin.h, 0);
        // A span from -5 to 3 is cut to 0 to 3. One wholly off either side ends with h0 at or past
        // h1, so the inverting loop below does nothing.
        const int64_t h1 = std::min<int64_t>(s.right + origin.h, Screen::width);
        if (ink != Ink::invert) {
            screenbits::fillSpan(bits, v, h0, h1, ink == Ink::black);
            continue;
        }
        // Flipping is its own undo: inking the same spans a second time restores the pixels.
        for (int64_t h = h0; h < h1; ++h) screenbits::flip(bits, screenbits::index(h, v));
    }
}

std::vector<Span> rectSpans(const Rect& rect) {
    std::vector<Span> spans;
    for (int64_t v = rect.top; v < rect.bottom; ++v)
        spans.push_back(Span{v, rect.left, rect.right});
    return spans;
}

RadioCircle radioCircle(const Rect& item) {
    // An item 16 high leaves 4 spare rows, so the circle starts 2 below its top. The rectangles
    // below shrink by one pixel a side: 12, 10, 8 and 6 across.
    const int64_t t = item.top + (item.height() - 12) / 2;
    const int64_t l = item.left;
    return RadioCircle{
        Rect(l + 2, t, l + 14, t + 12),
        Rect(l + 3, t + 1, l + 13, t + 11),
        Rect(l + 4, t + 2, l + 12, t + 10),
        Rect(l + 5, t + 3, l + 11, t + 9),
    };
}
