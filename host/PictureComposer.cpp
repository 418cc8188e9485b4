// PictureComposer.cpp — the shown picture's layers and the refresh decision.
#include "host/PictureComposer.h"

namespace {

Point keptPosition(const InputHost::CursorState& cursor) {
    return clampToPin(cursor.mouse, cursor.pin);
}

} // namespace

bool PictureComposer::due(const InputHost::CursorState& cursor) {
    const int64_t change = screen_.changeCount();
    const Point at = keptPosition(cursor);
    // An empty lastCursor_ never matches, which is how the first check and the one after
    // invalidate() come out due. Comparing the kept position lets mouse movement outside the pin
    // that clamps to the same point pass without a new picture.
    const bool same = lastCursor_ && lastCursor_->kind == cursor.kind && lastCursor_->at == at &&
                      change == lastChange_;
    if (same) return false;
    lastChange_ = change;
    lastCursor_ = Shown{cursor.kind, at};
    return true;
}

const Screen::Bits& PictureComposer::compose(const std::optional<InputHost::CursorState>& cursor,
                                             std::span<const std::string_view> about) {
    screen_.snapshot(bits_);
    if (!about.empty()) drawAboutBox(bits_, about);
    // Drawn last, since some cursor pixels invert whatever lies beneath them, the About box
    // included.
    if (cursor) drawCursor(bits_, cursor->kind, keptPosition(*cursor));
    return bits_;
}
