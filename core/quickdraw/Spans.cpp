// Spans.cpp — rounded-rectangle and oval spans, in double precision.
#include "quickdraw/Spans.h"

#include <algorithm>
#include <cmath>

// Turns curved shapes into one span per row by testing pixel centres, half a pixel in from each
// edge, against the curve.
std::vector<Span> roundRectSpans(const Rect& rect, int64_t diameter) {
    std::vector<Span> spans;
    const double r = static_cast<double>(diameter) * 0.5;
    for (int64_t v = rect.top; v < rect.bottom; ++v) {
        const auto d = static_cast<double>(std::min(rect.bottom - 1 - v, v - rect.top));
        int64_t inset = 0;
        // d counts rows to the nearer edge; only rows within the radius are inset. With diameter
        // 16 the first row has t = -0.9375 and inset 5, the next row inset 3. As d is never
        // negative, r is above zero here.
        if (r > d) {
            const double t = (d + 0.5 - r) / r;
            inset = std::max<int64_t>(
                0, static_cast<int64_t>(std::ceil(r - std::sqrt(1 - t * t) * r - 0.5)));
        }
        spans.push_back(Span{v, rect.left + inset, rect.right - inset});
    }
    return spans;
}

std::vector<Span> ovalSpans(const Rect& rect) {
    std::vector<Span> spans;
    const auto w = static_cast<double>(rect.width());
    const auto h = static_cast<double>(rect.height());
    for (int64_t i = 0; i < rect.height(); ++i) {
        const double y = (static_cast<double>(i) + 0.5 - h * 0.5) / (h * 0.5);
        if (1 - y * y <= 0) continue;
        const double s = std::sqrt(1 - y * y) * (w * 0.5);
        // The 1e-9 keeps centres lying exactly on the curve despite rounding. A 4 by 4 oval gives
        // columns 1 to 2, then 0 to 3.
        const auto a =
            std::max<int64_t>(static_cast<int64_t>(std::ceil(w * 0.5 - s - 0.5 - 1e-9)), 0);
        const auto b = std::min<int64_t>(
            static_cast<int64_t>(std::floor(s + w * 0.5 - 0.5 + 1e-9)) + 1, rect.width());
        if (a < b) spans.push_back(Span{rect.top + i, rect.left + a, rect.left + b});
    }
    return spans;
}
