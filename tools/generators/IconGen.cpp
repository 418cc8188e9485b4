// IconGen.cpp — the icon files, from host/AppIcon, at build time.
//
//   IconGen <directory> <size>...
//
// Writes <directory>/<size>.png (the program's icon) and <directory>/replay-<size>.png
// (the recordings' icon) for each size, as 8-bit grey with alpha (the clear background
// transparent), <directory>/icon.svg and replay.svg, the scalable ones, and
// <directory>/sizes.png: every size of both side by side at its own size, on a light
// strip and on a dark one, as the README shows them.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/AppIcon.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A grey and alpha image, two bytes a pixel.
struct Image {
    int64_t width = 0;
    int64_t height = 0;
    Bytes pixels;
    void put(int64_t x, int64_t y, uint8_t grey, uint8_t alpha) {
        const size_t at = static_cast<size_t>((y * width + x) * 2);
        pixels[at] = grey;
        pixels[at + 1] = alpha;
    }
};

Image blank(int64_t width, int64_t height, uint8_t grey, uint8_t alpha) {
    Image image{width, height, Bytes(static_cast<size_t>(width * height * 2))};
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) image.put(x, y, grey, alpha);
    return image;
}

// The icon at its size onto the image, its top left at (left, top); the clear pixels
// leave the image as it is.
void paint(Image& image, const AppIcon::Picture& icon, int64_t left, int64_t top) {
    const int64_t side = icon.tile * icon.scale;
    for (int64_t y = 0; y < side; ++y)
        for (int64_t x = 0; x < side; ++x) {
            const AppIcon::Ink ink = icon.at(x / icon.scale, y / icon.scale);
            if (ink != AppIcon::Ink::clear)
                image.put(left + x, top + y, ink == AppIcon::Ink::white ? 255 : 0, 255);
        }
}

void appendBig(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    appendBig(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendBig(out, static_cast<uint32_t>(
                       crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The PNG file's bytes: grey and alpha (colour type 4), unfiltered rows, one IDAT.
Bytes png(const Image& image) {
    Bytes raw;
    const size_t row = static_cast<size_t>(image.width * 2);
    for (int64_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row);
        raw.insert(raw.end(), from, from + static_cast<std::ptrdiff_t>(row));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    appendBig(header, static_cast<uint32_t>(image.width));
    appendBig(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 4, 0, 0, 0}); // 8 bits, grey and alpha
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

bool write(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (out.flush()) return true;
    *error = "cannot write " + path;
    return false;
}

bool writeImage(const std::string& path, const Image& image, std::string* error) {
    const Bytes bytes = png(image);
    return write(path, std::string(bytes.begin(), bytes.end()), error);
}

bool writeIcon(const std::string& path, const std::optional<AppIcon::Picture>& icon,
               std::string* error) {
    if (!icon) {
        *error = "no grid of the drawings divides it";
        return false;
    }
    const int64_t side = icon->tile * icon->scale;
    Image image = blank(side, side, 0, 0);
    paint(image, *icon, 0, 0);
    return writeImage(path, image, error);
}

// Both icons at every size, bottoms aligned, on a light strip above a dark one.
bool writeSheet(const std::string& path, const std::vector<int64_t>& sides, std::string* error) {
    constexpr int64_t gap = 16;
    int64_t width = gap, tallest = 0;
    for (const int64_t side : sides) {
        width += side + gap;
        tallest = std::max(tallest, side);
    }
    const int64_t strip = tallest + 2 * gap;
    Image sheet = blank(width, 4 * strip, 0xD8, 255);
    for (int64_t y = 2 * strip; y < 4 * strip; ++y)
        for (int64_t x = 0; x < width; ++x) sheet.put(x, y, 0x30, 255);
    for (int64_t row = 0; row < 4; ++row) {
        int64_t left = gap;
        for (const int64_t side : sides) {
            const auto icon = row % 2 == 0 ? AppIcon::at(side) : AppIcon::recordingAt(side);
            paint(sheet, *icon, left, row * strip + gap + tallest - side);
            left += side + gap;
        }
    }
    return writeImage(path, sheet, error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: IconGen DIRECTORY SIZE...\n");
        return 2;
    }
    const std::string directory = argv[1];
    std::string error;
    std::vector<int64_t> sides;
    for (int i = 2; i < argc; ++i) {
        const int64_t side = std::atoll(argv[i]);
        const std::string name = std::to_string(side) + ".png";
        if (!writeIcon(directory + "/" + name, AppIcon::at(side), &error) ||
            !writeIcon(directory + "/replay-" + name, AppIcon::recordingAt(side), &error)) {
            std::fprintf(stderr, "IconGen: icon %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        sides.push_back(side);
    }
    if (!write(directory + "/icon.svg", AppIcon::svg(), &error) ||
        !write(directory + "/replay.svg", AppIcon::recordingSvg(), &error) ||
        !writeSheet(directory + "/sizes.png", sides, &error)) {
        std::fprintf(stderr, "IconGen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
