// Png.h — the frame buffer (or a rectangle of it) as an 8-bit greyscale PNG, enlarged by
// a whole-number scale: unfiltered rows, one zlib-compressed IDAT chunk.
//
//   if (!writePNG(screen, "out/title.png", 2)) ...   // the caller decides; captures ignore it
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quickdraw/Screen.h"

// The PNG file's bytes for a copy of the screen. Empty when the request is refused:
// a scale below 1, an empty or inverted rectangle, or an image whose sizes or unfiltered
// data do not fit 32 bits.
std::vector<uint8_t> pngBytes(const Screen::Bits& bits, int64_t scale,
                              std::optional<Rect> rect = std::nullopt);

// Copies the screen under its lock and writes the PNG, replacing any file at `path`.
// Returns false (and the reason in *error) when refused or when the file cannot be
// written; nothing is written when refused.
bool writePNG(const Screen& screen, const std::string& path, int64_t scale = 1,
              std::optional<Rect> rect = std::nullopt, std::string* error = nullptr);
