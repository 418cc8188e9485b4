// IconGen.cpp — the program's icons, drawn from the game's own one-bit city.
//
//   IconGen <directory> <size>...
//
// Writes <directory>/<size>.png for each size and <directory>/icon.svg: the city in white
// on a black square, each pixel of the art a sharp square block. The art is enlarged by the
// largest whole number that fits the side, and laid on a grid of art pixels (the art
// centred on that grid, rounding towards the top left), so every size is the same picture
// as the SVG at that size. From 32 pixels up the art is the game's city (32 x 29); 16 and
// 24 pixels cannot hold it, and show the city drawn again at half its size (16 x 15). The
// PNGs are the game's own writer's: 8-bit grey.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "game/Artwork.h"
#include "quickdraw/Png.h"

namespace {

// A picture: rows of bytes, most significant bit leftmost, 1 = ink (white in the icon).
struct Sprite {
    std::span<const uint8_t> bytes;
    int64_t rowBytes = 0;
    int64_t width = 0;
    int64_t height = 0;
    bool ink(int64_t x, int64_t y) const {
        return (bytes[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80u >> (x % 8))) != 0;
    }
};

// The city at half size, for the icons too small for the game's: its tower with the spire,
// the middle block, the long building with its mast, the ground.
constexpr std::array<uint8_t, 2 * 15> smallCity = {
    0b00100000, 0b00000000, //
    0b00100000, 0b00000000, //
    0b01110000, 0b00000000, //
    0b10001000, 0b00000010, //
    0b10101111, 0b10000010, //
    0b10001000, 0b10000010, //
    0b10101010, 0b11000010, //
    0b10001000, 0b10111111, //
    0b10101010, 0b10111111, //
    0b10001000, 0b10101011, //
    0b11011101, 0b10000001, //
    0b10101010, 0b10101001, //
    0b10001000, 0b10000001, //
    0b11111111, 0b11111111, //
    0b11111111, 0b11111111, //
};

const Sprite gameCity{Artwork::city, 4, 32, 29};
const Sprite halfCity{smallCity, 2, 16, 15};

const Sprite& artFor(int64_t side) { return side >= gameCity.width ? gameCity : halfCity; }

// The icon as a grid of art pixels `tile` on a side, each drawn `scale` screen pixels wide.
struct Layout {
    int64_t scale = 1;
    int64_t tile = 0;
    int64_t left = 0; // where the art starts in the grid
    int64_t top = 0;
};

std::optional<Layout> layoutFor(int64_t side) {
    const Sprite& art = artFor(side);
    const int64_t scale = side / art.width;
    if (scale < 1 || side % scale != 0) return std::nullopt;
    const int64_t tile = side / scale;
    return Layout{scale, tile, (tile - art.width) / 2, (tile - art.height) / 2};
}

bool white(const Sprite& art, const Layout& l, int64_t x, int64_t y) {
    const int64_t ax = x - l.left, ay = y - l.top;
    return ax >= 0 && ay >= 0 && ax < art.width && ay < art.height && art.ink(ax, ay);
}

bool writeIcon(const std::string& directory, int64_t side, std::string* error) {
    const std::optional<Layout> layout = layoutFor(side);
    if (!layout || layout->tile > Screen::height) {
        *error = "no whole-pixel enlargement of the art fills it";
        return false;
    }
    const Sprite& art = artFor(side);
    auto screen = std::make_unique<Screen>();
    screen->draw([&](Screen::Bits& bits) {
        for (int64_t y = 0; y < layout->tile; ++y)
            for (int64_t x = 0; x < layout->tile; ++x)
                if (!white(art, *layout, x, y)) screenbits::set(bits, screenbits::index(x, y));
    });
    const std::string path = directory + "/" + std::to_string(side) + ".png";
    return writePNG(*screen, path, layout->scale, Rect(0, 0, layout->tile, layout->tile), error);
}

// The game's city as an SVG on its 32-pixel grid: a black square and one white rectangle
// for each run of ink in a row, drawn without smoothing, so it is the PNGs at any size.
bool writeSVG(const std::string& directory, std::string* error) {
    const Layout l = *layoutFor(gameCity.width);
    std::string svg;
    // Appends each text and number in turn (GCC 12 warns falsely on literal + string).
    auto add = [&svg](std::initializer_list<std::string> pieces) {
        for (const std::string& piece : pieces) svg += piece;
    };
    const std::string tile = std::to_string(l.tile);
    add({"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ", tile, " ", tile,
         "\" shape-rendering=\"crispEdges\">\n<rect width=\"", tile, "\" height=\"", tile,
         "\" fill=\"#000\"/>\n<path fill=\"#fff\" d=\""});
    for (int64_t y = 0; y < l.tile; ++y)
        for (int64_t x = 0; x < l.tile; ++x) {
            if (!white(gameCity, l, x, y) || (x > 0 && white(gameCity, l, x - 1, y))) continue;
            int64_t run = 1;
            while (x + run < l.tile && white(gameCity, l, x + run, y)) ++run;
            const std::string width = std::to_string(run);
            add({"M", std::to_string(x), " ", std::to_string(y), "h", width, "v1h-", width, "z"});
        }
    add({"\"/>\n</svg>\n"});
    const std::string path = directory + "/icon.svg";
    std::ofstream out(path, std::ios::binary);
    out << svg;
    if (out.flush()) return true;
    *error = "cannot write " + path;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: IconGen DIRECTORY SIZE...\n");
        return 2;
    }
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const int64_t side = std::atoll(argv[i]);
        error = "sizes start at " + std::to_string(halfCity.width);
        if (side < halfCity.width || !writeIcon(argv[1], side, &error)) {
            std::fprintf(stderr, "IconGen: icon %s: %s\n", argv[i], error.c_str());
            return 1;
        }
    }
    if (!writeSVG(argv[1], &error)) {
        std::fprintf(stderr, "IconGen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
