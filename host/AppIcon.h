// AppIcon.h — the program's icon and the icon of its recordings, in the game's one-bit
// style: white shapes with a black outline of their own on a clear background, so that
// they read on a light and on a dark desktop alike, each pixel of the art a sharp block.
//
// The program's icon is a city under a falling missile's trail, the missile caught by an
// interceptor's burst. It is drawn anew for each range of sizes, on a grid of 16 (by hand),
// 32, 48, 64 or 128 art pixels (more detail on the larger: the buildings' edges, windows,
// the burst's ring, a thicker trail), always with the same margin of a sixteenth of the
// side; a side is drawn on the largest of those grids that divides it, enlarged by the
// whole number left (96 is the 48-pixel drawing twice over, 512 the 128-pixel one four
// times). The recordings' icon is a page with its corner folded and a play mark. IconGen
// writes the icon files from these, the window shows the 64-pixel icon.
//
//   const std::optional<AppIcon::Picture> icon = AppIcon::at(64); // grid 64, scale 1
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AppIcon {

// An art pixel: the clear background, the outline and details, or the shapes.
enum class Ink : uint8_t { clear, black, white };

// The icon as a grid of art pixels `tile` on a side, each `scale` pixels wide on screen.
struct Picture {
    int64_t tile = 0;
    int64_t scale = 1;
    std::vector<Ink> ink; // tile x tile, row after row
    Ink at(int64_t x, int64_t y) const { return ink[static_cast<size_t>(y * tile + x)]; }
};

// The grids a drawing is made for, and the smallest side one fits.
inline constexpr int64_t grids[] = {16, 32, 48, 64, 128};
inline constexpr int64_t smallest = 16;

// The program's icon `side` pixels square, or none when no grid divides the side.
std::optional<Picture> at(int64_t side);
// The recordings' icon (application/x-kiv-tesmarok-replay), the same way.
std::optional<Picture> recordingAt(int64_t side);

// The largest drawing (the 128-pixel grid) as an SVG on its grid: one path of black and
// one of white, a rectangle for each run of a row, drawn without smoothing, so it is that
// icon at any size.
std::string svg();
std::string recordingSvg();

} // namespace AppIcon
