// PictureScaling.cpp — pixel expansion, the whole-number layout and window positions.
#include "host/PictureScaling.h"

#include <algorithm>

namespace {

// Division rounding towards minus infinity, for positions left of or above the picture.
int64_t floorDiv(int64_t a, int64_t b) {
    // C++ division drops the fraction towards zero, so -1 / 2 is 0; the correction makes it -1,
    // while an exact -4 / 2 stays -2.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void expandToPixels(const Screen::Bits& bits, uint32_t* pixels, int64_t pixelsPerRow) {
    for (int64_t v = 0; v < Screen::height; ++v) {
        const uint8_t* source = bits.data() + v * Screen::rowBytes;
        // The stride counts pixels, not bytes; whatever a row holds beyond the picture's width is
        // left as it was.
        uint32_t* out = pixels + v * pixelsPerRow;
        for (int64_t byte = 0; byte < Screen::rowBytes; ++byte) {
            const uint8_t eight = source[byte];
            for (int64_t bit = 0; bit < 8; ++bit)
                *out++ = (eight & (0x80u >> bit)) != 0 ? blackPixel : whitePixel;
        }
    }
}

Layout fitLayout(int64_t width, int64_t height) {
    // The lower bound of 1 also keeps screenPoint from dividing by zero. An area smaller than the
    // picture gets negative offsets, so the picture overhangs it.
    const int64_t scale =
        std::max<int64_t>(1, std::min(width / Screen::width, height / Screen::height));
    return Layout{scale, (width - Screen::width * scale) / 2,
                  (height - Screen::height * scale) / 2};
}

Point screenPoint(int64_t x, int64_t y, const Layout& layout) {
    return Point(floorDiv(x - layout.left, layout.scale), floorDiv(y - layout.top, layout.scale));
}
