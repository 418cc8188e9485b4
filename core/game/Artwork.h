// Artwork.h — the game's bitmaps as constant byte lists: the ten explosion images, the
// plane, the saucer, the city, the base, and the small interceptor and smart bomb.
//
// Pictures are rows of bytes, most significant bit leftmost, a set bit a pixel of the
// picture. The 32 x 32 ones have 4 bytes a row; the small ones 2 bytes a row, of which
// only the left 8 pixels are used. (sound/WaveTables.h adds the wave tables to this
// namespace.)
#pragma once

#include <array>
#include <cstdint>

namespace Artwork {

using Bytes32 = std::array<uint8_t, 32 * 4>; // a 32 x 32 picture
using Bytes8 = std::array<uint8_t, 8 * 2>;   // an 8-row small picture

extern const std::array<Bytes32, 10> burst; // explosion images 0-9, growing
extern const Bytes32 saucer;
extern const Bytes32 planeRight;
extern const Bytes32 planeLeft;
extern const Bytes32 city;
extern const Bytes32 base;
extern const Bytes8 missile; // the interceptor of the ammunition display
extern const Bytes8 bomb;

} // namespace Artwork
