// PngTest.cpp — the PNG writer checked by independent decoders (pngcheck and PIL).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "quickdraw/Png.h"

namespace {

namespace fs = std::filesystem;

// Creates the directory if it is not there yet, so each test can run alone and in any order.
// Nothing clears it afterwards, which is why a test that asserts a file's absence removes that
// file first.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(KT_BINARY_DIR) / "png-test";
    fs::create_directories(dir);
    return dir / name;
}

// One grey byte per pixel, row after row from the top: pixel (x, y) is at y * width + x. 0 is
// black and 255 white.
struct Decoded {
    int64_t width = 0, height = 0;
    std::string pixels;
};

// Decodes with PIL through a helper script, so the check does not trust our own code.
Decoded decode(const fs::path& png) {
    // The path is copied first because replace_extension() changes the object it is called on.
    const fs::path raw = fs::path(png).replace_extension(".raw");
    const std::string command = "/usr/bin/python3 " KT_SOURCE_DIR "/tests/tools/png_pixels.py '" +
                                png.string() + "' '" + raw.string() + "'";
    // EXPECT, since ASSERT only compiles in a function returning void. After a failed script the
    // reading goes on, and a raw file that is not there leaves width and height at 0, which the
    // callers' size checks catch.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    Decoded d;
    in >> d.width >> d.height;
    // Takes exactly the one separator after the height. Skipping whitespace instead could swallow
    // pixels whose value is that of a space or newline; the iterator below reads unformatted bytes
    // for the same reason.
    in.get();
    d.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return d;
}

// What of pngcheck and Debian's Python with PIL is not installed (./kt test installs both).
std::string missingDecoders() {
    // Each name is added with a leading space, so the result can follow "needs" directly; an empty
    // string means both are there.
    std::string missing;
    if (std::system("command -v pngcheck >/dev/null") != 0) missing += " pngcheck";
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) missing += " python3-pil";
    return missing;
}

// Skipped without them; under CI (the variable CI set), which installs both, failed.
#define SKIP_WITHOUT_DECODERS()                                                                    \
    if (const std::string missing = missingDecoders(); missing.empty()) {                          \
    } else if (std::getenv("CI") != nullptr)                                                       \
        FAIL() << "needs" << missing << " (under CI nothing may be missing)";                      \
    else                                                                                           \
        GTEST_SKIP() << "needs" << missing

bool pngcheckAccepts(const fs::path& png) {
    return std::system(("pngcheck -q '" + png.string() + "' >/dev/null").c_str()) == 0;
}

// A picture with structure in every byte position: diagonal stripes and a box.
void drawTestPattern(Screen& screen) {
    // The stripes are 7 pixels apart and move 2 to the left with each row: row 0 has h = 0, 7, 14,
    // row 1 has h = 5, 12, 19. As 7 and 8 share no factor, the stripes fall on every bit of a byte
    // in turn.
    screen.draw([](Screen::Bits& b) {
        for (int64_t v = 0; v < Screen::height; ++v)
            for (int64_t h = 0; h < Screen::width; ++h)
                if ((h + 2 * v) % 7 == 0 || (v > 100 && v < 140 && h > 30 && h < 90))
                    screenbits::set(b, screenbits::index(h, v));
    });
}

} // namespace

TEST(Png, PixelsRoundTripThroughARealDecoderAtEveryScale) {
    // Has to stand in the test body itself, because the macro skips or fails by returning from the
    // function it is written in.
    SKIP_WITHOUT_DECODERS();
    Screen screen;
    drawTestPattern(screen);
    for (int64_t scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const fs::path file = scratch("pattern" + std::to_string(scale) + ".png");
        ASSERT_TRUE(writePNG(screen, file.string(), scale));
        EXPECT_TRUE(pngcheckAccepts(file));
        const Decoded d = decode(file);
        ASSERT_EQ(d.width, 512 * scale);
        ASSERT_EQ(d.height, 342 * scale);
        // Counted and compared once per picture, since at scale 3 a wrong picture could otherwise
        // report over 1.5 million failures.
        int64_t mismatches = 0;
        for (int64_t y = 0; y < d.height; ++y)
            for (int64_t x = 0; x < d.width; ++x) {
                const auto grey =
                    static_cast<unsigned char>(d.pixels[static_cast<size_t>(y * d.width + x)]);
                // A screen pixel becomes a square of scale x scale, and the integer division
                // undoes that: at scale 3, x = 3, 4 and 5 all ask for screen pixel 1. A set bit is
                // black.
                const unsigned char expected = screen.pixel(x / scale, y / scale) ? 0 : 255;
                mismatches += grey != expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Png, RectangleBelowTheScreenComesOutWhite) {
    SKIP_WITHOUT_DECODERS();
    Screen screen;
    // With the whole screen black, white in the picture can only come from outside it.
    screen.draw([](Screen::Bits& b) { b.fill(0xFF); });
    const fs::path file = scratch("below.png");
    // The rectangle is 20 x 20 and spans rows 330 to 349, but the screen's last row is 341: 12
    // rows come out black and 8 white.
    ASSERT_TRUE(writePNG(screen, file.string(), 1, Rect(10, 330, 30, 350)));
    const Decoded d = decode(file);
    ASSERT_EQ(d.width, 20);
    ASSERT_EQ(d.height, 20);
    for (int64_t y = 0; y < 20; ++y) {
        SCOPED_TRACE(y);
        const unsigned char expected = 330 + y <= 341 ? 0 : 255;
        EXPECT_EQ(static_cast<unsigned char>(d.pixels[static_cast<size_t>(y * 20 + 5)]), expected);
    }
}

TEST(Png, ChunksCarryTheirCrcs) {
    Screen::Bits white{};
    const std::vector<uint8_t> png = pngBytes(white, 1);
    // The least a PNG's frame takes: 8 for the signature, 25 for IHDR, 12 around an IDAT and 12
    // for IEND make 57, so anything above that has image data.
    ASSERT_GT(png.size(), 57u);
    const std::vector<uint8_t> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // IHDR: length 13, "IHDR", 512, 342, depth 8, grey; its CRC is the standard one for that
    // header.
    const std::vector<uint8_t> ihdr = {0, 0, 0, 13, 'I',  'H', 'D', 'R', 0, 0, 2,
                                       0, 0, 0, 1,  0x56, 8,   0,   0,   0, 0};
    // Starts after the 8 signature bytes. The sizes are big-endian: 2 * 256 = 512 and 1 * 256 +
    // 0x56 = 342.
    EXPECT_TRUE(std::equal(ihdr.begin(), ihdr.end(), png.begin() + 8));
    // Every PNG ends with the same twelve bytes: an empty IEND and the CRC of its name.
    const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png.end() - 12));
}

TEST(Png, RefusedRequestsWriteNothing) {
    Screen screen;
    struct Case {
        const char* name;
        int64_t scale;
        std::optional<Rect> rect;
    };
    // Each case breaks one rule: a scale below 1, a rectangle with no area or turned round, or a
    // picture too large (512 * 2^20 is over 536 million pixels across).
    for (const Case& c :
         {Case{"scale0", 0, std::nullopt}, Case{"inverted", 1, Rect(10, 10, 5, 20)},
          Case{"zero-width", 1, Rect(10, 10, 10, 20)}, Case{"zero-height", 2, Rect(10, 10, 30, 10)},
          Case{"empty", 1, Rect(0, 0, 0, 0)}, Case{"huge", 1 << 20, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = scratch(std::string(c.name) + ".png");
        // A file left by an earlier run would make the check for absence fail without any fault of
        // this call.
        fs::remove(file);
        std::string error;
        EXPECT_FALSE(writePNG(screen, file.string(), c.scale, c.rect, &error));
        EXPECT_EQ(error.rfind("refused", 0), 0u) << error;
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(Png, UnwritableLocationIsReported) {
    Screen screen;
    std::string error;
    // The request itself is valid here, so the failure comes from opening the file, and the
    // message has to name the path.
    EXPECT_FALSE(writePNG(screen, "/nonexistent-dir/x.png", 1, std::nullopt, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}
