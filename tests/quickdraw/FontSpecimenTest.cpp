// FontSpecimenTest.cpp — writes the system font's specimen: every glyph and a few words at
// 12, 18, 24 and 48 points, plain, bold, underlined and outlined, on pages the size of
// the game's screen, to ${KT_BINARY_DIR}/specimen/font-specimen.png (then -2.png, -3.png,
// ... for the pages that follow). Look at it after changing SystemFont.glyphs. Every word
// on it must leave ink and move the pen by its measured width.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "quickdraw/Font.h"
#include "quickdraw/Png.h"
#include "quickdraw/Screen.h"
#include "quickdraw/SystemResources.h"

namespace {

constexpr int64_t margin = 8;
constexpr int64_t pngScale = 2;

// Lays text out line after line, wrapping at spaces, and starts a new page (a new screen)
// when a line no longer fits.
class SpecimenBook {
public:
    SpecimenBook(const Font& font, std::filesystem::path directory)
        : font_(font), directory_(std::move(directory)) {
        newPage();
    }

    // Draws text in lines of one size and face; words never split.
    void paragraph(const std::string& text, int64_t size, Style face) {
        std::istringstream words(text);
        const int64_t space = font_.width(" ", size, face);
        int64_t pen = margin;
        startLine(size);
        for (std::string word; words >> word;) {
            const int64_t w = font_.width(word, size, face);
            if (pen > margin && pen + w > Screen::width - margin) {
                startLine(size);
                pen = margin;
            }
            pen += drawWord(word, size, face, pen) + space;
        }
        baseline_ += descentOf(size);
    }

    // Writes the last page; returns the files written.
    std::vector<std::filesystem::path> finish() {
        writePage();
        return written_;
    }

private:
    const Font& font_;
    std::filesystem::path directory_;
    std::unique_ptr<Screen> page_;
    int64_t baseline_ = 0;
    bool pageHasText_ = false;
    std::vector<std::filesystem::path> written_;

    int64_t ascentOf(int64_t size) const { return (font_.ascent() * size + 11) / 12; }
    int64_t descentOf(int64_t size) const { return (font_.descent() * size + 11) / 12 + 2; }

    void startLine(int64_t size) {
        baseline_ += ascentOf(size);
        if (baseline_ + descentOf(size) > Screen::height && pageHasText_) {
            writePage();
            newPage();
            baseline_ += ascentOf(size);
        }
    }

    // Every word leaves ink, and moves the pen by the width the layout measured (or a
    // pixel less, at sizes that scale the font by a fraction: the width is rounded, the
    // pen truncated), or the words of a line would overlap or drift apart.
    int64_t drawWord(const std::string& word, int64_t size, Style face, int64_t h) {
        pageHasText_ = true;
        int64_t ink = 0;
        const int64_t advance = page_->draw([&](Screen::Bits& bits) {
            return font_.draw(word, size, face, Point(h, baseline_), [&](int64_t x, int64_t y) {
                ++ink;
                if (x >= 0 && x < Screen::width && y >= 0 && y < Screen::height)
                    screenbits::set(bits, screenbits::index(x, y));
            });
        });
        EXPECT_GT(ink, 0) << word << " at " << size;
        const int64_t measured = font_.width(word, size, face);
        const int64_t slack = size % 12 == 0 ? 0 : 1;
        EXPECT_TRUE(advance <= measured && advance >= measured - slack)
            << word << " at " << size << ": advance " << advance << ", width " << measured;
        return advance;
    }

    void newPage() {
        page_ = std::make_unique<Screen>();
        baseline_ = margin / 2;
        pageHasText_ = false;
    }

    void writePage() {
        const size_t number = written_.size() + 1;
        const std::string name =
            number == 1 ? "font-specimen.png" : "font-specimen-" + std::to_string(number) + ".png";
        const std::filesystem::path path = directory_ / name;
        std::string error;
        EXPECT_TRUE(writePNG(*page_, path.string(), pngScale, std::nullopt, &error)) << error;
        written_.push_back(path);
    }
};

// Every glyph of the font, each standing alone between spaces.
std::string everyGlyph() {
    std::string s;
    for (char c = 33; c < 127; ++c) s += std::string(1, c) + " ";
    return s + "\xC2\xA9 \x01";
}

// Words in which every letter meets its neighbours; the title size gets a short line.
std::string sampleWords(int64_t size) {
    if (size >= 48) return "KIV TESMAROK 1.0 \xC2\xA9 Quiz jumps";
    return "KIV TESMAROK 1.0 \xC2\xA9 1990. The quick brown fox jumps over the lazy dog; "
           "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! Score: 012,345,678 (x2) 10% #1 @9 $5 & "
           "a/b [c] {d} <e=f> ~g_h illegible minimum waving jiggly quiz Il1|O0";
}

TEST(FontSpecimen, WritesEveryGlyphAtEverySizeAndStyle) {
    const Font font(SystemResources::chicago12);
    const std::filesystem::path directory = std::filesystem::path(KT_BINARY_DIR) / "specimen";
    std::filesystem::create_directories(directory);
    for (const auto& old : std::filesystem::directory_iterator(directory))
        if (old.path().filename().string().starts_with("font-specimen"))
            std::filesystem::remove(old.path());

    SpecimenBook book(font, directory);
    struct Face {
        const char* name;
        Style style;
    };
    const Face faces[] = {{"plain", Style()},
                          {"bold", Style::bold},
                          {"underline", Style::underline},
                          {"outline", Style::outline}};
    for (int64_t size : {12, 18, 24, 48}) {
        for (const Face& face : faces) {
            book.paragraph(std::to_string(size) + " points, " + face.name, 12, Style::bold);
            book.paragraph(everyGlyph(), size, face.style);
            book.paragraph(sampleWords(size), size, face.style);
        }
    }
    const std::vector<std::filesystem::path> pages = book.finish();
    ASSERT_FALSE(pages.empty());
    for (const auto& page : pages) EXPECT_GT(std::filesystem::file_size(page), 0u) << page;
}

} // namespace
