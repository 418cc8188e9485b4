// IconGen.cpp — the program's icons, drawn from the game's own one-bit artwork.
//
//   IconGen <directory> <size>...
//
// Writes <directory>/<size>.png for each size: the picture in white on a black square,
// enlarged by the largest whole number that leaves a margin of a sixteenth of the side
// (at least one pixel) all round, and centred on whole pixels, so every pixel of the
// artwork becomes a sharp square block. Below the city's own width plus that margin the
// icon shows the interceptor of the ammunition display instead, which still reads at
// 16 pixels. The PNG is the game's own writer's: 8-bit grey.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "game/Artwork.h"
#include "quickdraw/Png.h"

namespace {

// A picture of the artwork: rows of bytes, most significant bit leftmost, 1 = ink.
struct Sprite {
    std::span<const uint8_t> bytes;
    int64_t rowBytes = 0;
    int64_t rows = 0;
    bool ink(int64_t x, int64_t y) const {
        return (bytes[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80u >> (x % 8))) != 0;
    }
};

// The smallest rectangle holding every inked pixel.
Rect inkBounds(const Sprite& s) {
    Rect box(s.rowBytes * 8, s.rows, 0, 0);
    for (int64_t y = 0; y < s.rows; ++y)
        for (int64_t x = 0; x < s.rowBytes * 8; ++x)
            if (s.ink(x, y))
                box = Rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1));
    return box;
}

int64_t marginFor(int64_t side) { return std::max<int64_t>(1, side / 16); }

// The largest whole-number enlargement of the inked part that fits inside the margin.
int64_t scaleFor(const Sprite& s, int64_t side) {
    const Rect box = inkBounds(s);
    const int64_t room = side - 2 * marginFor(side);
    return std::min(room / box.width(), room / box.height());
}

Sprite pictureFor(int64_t side) {
    const Sprite city{Artwork::city, 4, 32};
    if (scaleFor(city, side) >= 1) return city;
    return Sprite{Artwork::missile, 2, 8};
}

// Paints the icon into the top left side x side pixels of `bits` (1 = black).
void drawIcon(Screen::Bits& bits, int64_t side) {
    const Sprite s = pictureFor(side);
    const Rect box = inkBounds(s);
    const int64_t scale = scaleFor(s, side);
    const int64_t left = (side - box.width() * scale) / 2;
    const int64_t top = (side - box.height() * scale) / 2;
    for (int64_t y = 0; y < side; ++y)
        for (int64_t x = 0; x < side; ++x) {
            const int64_t sx = x - left, sy = y - top;
            const bool inside =
                sx >= 0 && sy >= 0 && sx < box.width() * scale && sy < box.height() * scale;
            const bool white = inside && s.ink(box.left + sx / scale, box.top + sy / scale);
            if (!white) screenbits::set(bits, screenbits::index(x, y));
        }
}

bool writeIcon(const std::string& directory, int64_t side, std::string* error) {
    auto screen = std::make_unique<Screen>();
    screen->draw([side](Screen::Bits& bits) { drawIcon(bits, side); });
    const std::string path = directory + "/" + std::to_string(side) + ".png";
    return writePNG(*screen, path, 1, Rect(0, 0, side, side), error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: IconGen DIRECTORY SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int64_t side = std::atoll(argv[i]);
        std::string error = "sizes run from 16 to " + std::to_string(Screen::height);
        if (side < 16 || side > Screen::height || !writeIcon(argv[1], side, &error)) {
            std::fprintf(stderr, "IconGen: icon %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    return 0;
}
