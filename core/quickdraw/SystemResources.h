// SystemResources.h — resources compiled into the program.
#pragma once

#include <cstdint>
#include <span>

struct SystemResources {
    // The built-in 12-point system font, a classic font resource generated at build
    // time from core/quickdraw/SystemFont.glyphs.
    static const std::span<const uint8_t> chicago12;
};
