// PictureComposerTest.cpp — the shown picture's layers (frame buffer, About box, cursor
// at its kept position) and the refresh decision on a real screen.
#include "host/PictureComposer.h"

#include <gtest/gtest.h>

namespace {

// A cross pinned to a small rectangle with the mouse below and right of it.
InputHost::CursorState crossOutsideItsPin() {
    return InputHost::CursorState{CursorKind::cross, Rect(100, 100, 200, 150), Point(400, 300)};
}

// The picture as the composer should make it, from its parts.
Screen::Bits layered(const Screen& screen, std::span<const std::string_view> about,
                     const std::optional<InputHost::CursorState>& cursor) {
    Screen::Bits bits{};
    screen.snapshot(bits);
    if (!about.empty()) drawAboutBox(bits, about);
    if (cursor) drawCursor(bits, cursor->kind, clampToPin(cursor->mouse, cursor->pin));
    return bits;
}

} // namespace

TEST(PictureComposer, LayersTheFrameBufferTheAboutBoxAndTheCursorAtItsKeptPosition) {
    Screen screen;
    screen.draw([](Screen::Bits& bits) { screenbits::fillSpan(bits, 149, 0, 512, true); });
    PictureComposer composer(screen);
    const std::string_view about[] = {"Kiv Tesmarok 1.0"};
    const InputHost::CursorState cursor = crossOutsideItsPin();
    struct Case {
        const char* name;
        std::span<const std::string_view> about;
        std::optional<InputHost::CursorState> cursor;
    };
    for (const Case& c :
         {Case{"the frame buffer alone", {}, std::nullopt}, Case{"with the cursor", {}, cursor},
          Case{"with the About box", about, std::nullopt},
          Case{"both, the cursor on top", about, cursor}}) {
        SCOPED_TRACE(c.name);
        const Screen::Bits& picture = composer.compose(c.cursor, c.about);
        EXPECT_EQ(picture, layered(screen, c.about, c.cursor));
        EXPECT_EQ(&composer.picture(), &picture);
    }
    // The cross is kept at the pin's bottom-right corner, where it inverts the black row.
    composer.compose(cursor);
    EXPECT_FALSE(screenbits::test(composer.picture(), screenbits::index(200, 149)));
    EXPECT_TRUE(screenbits::test(composer.picture(), screenbits::index(300, 149)));
    Screen::Bits untouched{};
    screen.snapshot(untouched);
    EXPECT_TRUE(screenbits::test(untouched, screenbits::index(200, 149))) << "never the buffer";
}

TEST(PictureComposer, IsDueWhenTheBufferOrTheKeptCursorChanged) {
    Screen screen;
    PictureComposer composer(screen);
    InputHost::CursorState cursor = crossOutsideItsPin();
    EXPECT_TRUE(composer.due(cursor)) << "the first pass always draws";
    EXPECT_FALSE(composer.due(cursor));
    cursor.mouse = Point(500, 340);
    EXPECT_FALSE(composer.due(cursor)) << "a move that the pin keeps at the same place";
    cursor.mouse = Point(150, 120);
    EXPECT_TRUE(composer.due(cursor)) << "the kept position moved";
    cursor.kind = CursorKind::arrow;
    EXPECT_TRUE(composer.due(cursor)) << "the cursor kind changed";
    EXPECT_FALSE(composer.due(cursor));
    screen.draw([](Screen::Bits& bits) { screenbits::fillSpan(bits, 0, 0, 8, true); });
    EXPECT_TRUE(composer.due(cursor)) << "the frame buffer changed";
    EXPECT_FALSE(composer.due(cursor));
    composer.invalidate();
    EXPECT_TRUE(composer.due(cursor));
}
