// Png.cpp — signature, IHDR, IDAT, IEND; each chunk with its CRC-32 over type and data.
#include "quickdraw/Png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Most significant byte first, as PNG stores its integers: 0x01020304 goes out as 1, 2, 3, 4.
void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The 12 extra bytes are the length, type and CRC fields. The length counts the data alone, and
// the type's terminating zero is not copied.
std::vector<uint8_t> chunk(const char (&type)[5], const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(data.size() + 12);
    appendU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // Starts at byte 4 because the CRC leaves out the length field. With no data, as in IEND, it
    // covers just the type.
    uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(data.size() + 4));
    appendU32(out, static_cast<uint32_t>(crc));
    return out;
}

// White outside the screen: off the buffer, or left or right of the screen's columns.
uint8_t greyAt(const Screen::Bits& bits, int64_t sx, int64_t sy) {
    // Columns need their own test: a column equal to the width would otherwise give a valid index,
    // that of the first pixel one row down.
    if (sx < 0 || sx >= Screen::width) return 255;
    const int64_t i = sy * Screen::width + sx;
    if (!screenbits::valid(i)) return 255;
    return screenbits::test(bits, i) ? 0 : 255;
}

// Enlarges by repetition: at scale 3, output rows 0 to 2 all read the rectangle's top row, and
// columns work the same way. Each row takes w + 1 bytes because of its filter byte.
std::vector<uint8_t> rawRows(const Screen::Bits& bits, const Rect& r, int64_t scale, uint32_t w,
                             uint32_t h) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (w + 1));
    std::vector<uint8_t> row(w);
    for (int64_t y = 0; y < h; ++y) {
        const int64_t sy = r.top + y / scale;
        for (int64_t x = 0; x < w; ++x)
            row[static_cast<size_t>(x)] = greyAt(bits, r.left + x / scale, sy);
        raw.push_back(0); // filter type: none
        raw.insert(raw.end(), row.begin(), row.end());
    }
    return raw;
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& raw) {
    // compressBound gives the worst case, so even data that does not shrink fits. compress2 then
    // puts the real size in length, and the buffer is cut to it.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(length, 0);
    compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(length);
    return out;
}

} // namespace

// An empty result means the request was refused, which writePNG relies on.
std::vector<uint8_t> pngBytes(const Screen::Bits& bits, int64_t scale, std::optional<Rect> rect) {
    const Rect r = rect.value_or(Rect(0, 0, Screen::width, Screen::height));
    // A PNG has at least one row and one column.
    if (scale < 1 || r.bottom <= r.top || r.right <= r.left) return {};
    constexpr int64_t limit = std::numeric_limits<uint32_t>::max() / 2;
    // Divides the limit instead of multiplying the size, so the test itself cannot overflow. At
    // scale 2 a side may be at most 1073741823.
    if (r.width() > limit / scale || r.height() > limit / scale) return {};
    const auto w = static_cast<uint32_t>(r.width() * scale);
    const auto h = static_cast<uint32_t>(r.height() * scale);
    // The unfiltered image is built whole in memory: keep it within 32-bit sizes.
    if (static_cast<uint64_t>(h) * (w + 1ull) > std::numeric_limits<uint32_t>::max()) return {};

    std::vector<uint8_t> header;
    appendU32(header, w);
    appendU32(header, h);
    header.insert(header.end(), {8, 0, 0, 0, 0}); // depth 8, grey, deflate, no filter, no interlace

    std::vector<uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    for (const std::vector<uint8_t>& c :
         {chunk("IHDR", header), chunk("IDAT", compressed(rawRows(bits, r, scale, w, h))),
          chunk("IEND", {})})
        png.insert(png.end(), c.begin(), c.end());
    return png;
}

bool writePNG(const Screen& screen, const std::string& path, int64_t scale,
              std::optional<Rect> rect, std::string* error) {
    auto copy = std::make_unique<Screen::Bits>();
    screen.snapshot(*copy);
    const std::vector<uint8_t> png = pngBytes(*copy, scale, rect);
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (png.empty())
        return fail("refused: scale below 1, empty or inverted rectangle, or image too large");
    // Written beside the file and renamed over it, so that a full disk leaves no part of
    // a picture: the old file, if any, or none.
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return fail(path + ": " + std::strerror(errno));
    int writeError = 0;
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) writeError = errno;
    if (std::fclose(file) != 0 && writeError == 0) writeError = errno;
    if (writeError == 0 && std::rename(partial.c_str(), path.c_str()) != 0) writeError = errno;
    if (writeError == 0) return true;
    std::remove(partial.c_str());
    return fail(path + ": " + std::strerror(writeError));
}
