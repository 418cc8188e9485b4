// AppIcon.h — the program's icon, drawn from the game's own one-bit city: the city in white
// on a black square, each pixel of the art a sharp square block, enlarged by the largest
// whole number that fits the side. From 32 pixels up the art is the game's city (32 x 29);
// 16 and 24 pixels cannot hold it, and show the city drawn again at half its size
// (16 x 15). IconGen writes the desktop's icon files from it, the window shows it.
//
//   const std::optional<AppIcon::Picture> icon = AppIcon::at(64); // tile 32, scale 2
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AppIcon {

// The icon as a grid of art pixels `tile` on a side, each `scale` pixels wide on screen.
struct Picture {
    int64_t tile = 0;
    int64_t scale = 1;
    std::vector<uint8_t> white; // tile x tile, row after row: 1 where the art is
    bool whiteAt(int64_t x, int64_t y) const {
        return white[static_cast<size_t>(y * tile + x)] != 0;
    }
};

// The icon `side` pixels square, or none when no whole-number enlargement fills it.
std::optional<Picture> at(int64_t side);

// The smallest side the art fits.
inline constexpr int64_t smallest = 16;

// The 32-pixel icon as an SVG on its grid: a black square and one white rectangle for
// each run of the art in a row, drawn without smoothing, so it is the icon at any size.
std::string svg();

} // namespace AppIcon
