// PictureComposer.cpp — the shown picture's layers and the refresh decision.
#include "host/PictureComposer.h"

namespace {

// due() and compose() both clamp here, so a mouse moving outside the pin asks for no redraw while
// its kept position is unchanged.
Point keptPosition(const InputHost::CursorState& cursor) {
    return clampToPin(cursor.mouse, cursor.pin);
}

} // namespace

bool PictureComposer::due(const InputHost::CursorState& cursor) {
    return refresh_.due(screen_.changeCount(), cursor.kind, keptPosition(cursor));
}

const Screen::Bits& PictureComposer::compose(const std::optional<InputHost::CursorState>& cursor,
                                             std::span<const std::string_view> about) {
    // A fresh copy removes the last cursor and box before the new ones are drawn.
    screen_.snapshot(bits_);
    if (!about.empty()) drawAboutBox(bits_, about);
    if (cursor) drawCursor(bits_, cursor->kind, keptPosition(*cursor));
    return bits_;
}
