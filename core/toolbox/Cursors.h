// Cursors.h — the images of the two cursors a game can set (CursorKind): the system's
// arrow and the game's cross. The game draws its cross from here (the instructions show
// it), and every host draws the cursor it shows from here.
//
//   const CursorImage& image = cursorImage(CursorKind::cross);  image.data[7] == 0xFFFF
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/MacHost.h"

// A 16 x 16 cursor: top row first, most significant bit leftmost.
struct CursorImage {
    std::array<uint16_t, 16> data;
    std::array<uint16_t, 16> mask; // none set: the data bits invert what lies under them
    int64_t hotRow;                // the pixel placed at the mouse position
    int64_t hotColumn;
};

inline constexpr CursorImage arrowCursor{
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
     0x0600, 0x0300, 0x0300, 0x0000},
    {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00, 0xEF00,
     0xCF00, 0x8780, 0x0780, 0x0380},
    1,
    1};

// A cross two pixels thick: a vertical bar in rows 1-14, a full row at 7 and 8. No mask:
// it inverts what lies under it, so it shows on black and on white.
inline constexpr CursorImage crossCursor{{0x0000, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
                                          0xFFFF, 0xFFFF, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
                                          0x0180, 0x0000},
                                         {},
                                         8,
                                         8};

inline const CursorImage& cursorImage(CursorKind kind) {
    return kind == CursorKind::cross ? crossCursor : arrowCursor;
}
