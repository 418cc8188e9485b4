// AppIcon.cpp — the icon's two pictures of the city, their layout on the grid, the SVG.
#include "host/AppIcon.h"

#include <array>
#include <initializer_list>
#include <span>

#include "game/Artwork.h"

namespace AppIcon {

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

} // namespace

std::optional<Picture> at(int64_t side) {
    const Sprite& art = side >= gameCity.width ? gameCity : halfCity;
    const int64_t scale = side / art.width;
    if (scale < 1 || side % scale != 0) return std::nullopt;
    Picture p{side / scale, scale, {}};
    p.white.assign(static_cast<size_t>(p.tile * p.tile), 0);
    // Centred on the grid, rounding towards the top left.
    const int64_t left = (p.tile - art.width) / 2, top = (p.tile - art.height) / 2;
    for (int64_t y = 0; y < art.height; ++y)
        for (int64_t x = 0; x < art.width; ++x)
            p.white[static_cast<size_t>((top + y) * p.tile + left + x)] = art.ink(x, y) ? 1 : 0;
    return p;
}

std::string svg() {
    const Picture p = *at(gameCity.width);
    std::string text;
    // Appends each piece in turn (GCC 12 warns falsely on literal + string).
    auto add = [&text](std::initializer_list<std::string> pieces) {
        for (const std::string& piece : pieces) text += piece;
    };
    const std::string tile = std::to_string(p.tile);
    add({"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ", tile, " ", tile,
         "\" shape-rendering=\"crispEdges\">\n<rect width=\"", tile, "\" height=\"", tile,
         "\" fill=\"#000\"/>\n<path fill=\"#fff\" d=\""});
    for (int64_t y = 0; y < p.tile; ++y)
        for (int64_t x = 0; x < p.tile; ++x) {
            if (!p.whiteAt(x, y) || (x > 0 && p.whiteAt(x - 1, y))) continue;
            int64_t run = 1;
            while (x + run < p.tile && p.whiteAt(x + run, y)) ++run;
            const std::string width = std::to_string(run);
            add({"M", std::to_string(x), " ", std::to_string(y), "h", width, "v1h-", width, "z"});
        }
    add({"\"/>\n</svg>\n"});
    return text;
}

} // namespace AppIcon
