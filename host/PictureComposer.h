// PictureComposer.h — the picture an interactive host shows, composed the one way every
// host does: a copy of the frame buffer, the About box over it while it is shown, and the
// game's cursor over all, at its position kept inside the pin; and the check, once a pass
// of the host's loop, that decides whether the picture must be composed again.
//
//   const InputHost::CursorState cursor = input.cursorState();
//   if (composer.due(cursor)) show(composer.compose(pointerInside ? std::optional(cursor)
//                                                                 : std::nullopt));
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "host/InputHost.h"
#include "host/PictureOverlays.h"
#include "quickdraw/Screen.h"

class PictureComposer {
public:
    explicit PictureComposer(const Screen& screen) : screen_(screen) {}

    // True when the frame buffer changed, or the cursor's kind or kept position did, since
    // the last check that answered true, or after invalidate().
    bool due(const InputHost::CursorState& cursor);
    // The next check is due whatever it sees (the window was exposed, resized or left).
    void invalidate() { lastCursor_.reset(); }

    // Composes the picture: without a cursor when none is given, without the About box
    // when its lines are empty.
    const Screen::Bits& compose(const std::optional<InputHost::CursorState>& cursor,
                                std::span<const std::string_view> about = {});
    // The picture last composed.
    const Screen::Bits& picture() const { return bits_; }

private:
    // The picture's state at the last check that answered true.
    struct Shown {
        CursorKind kind;
        Point at;
    };

    const Screen& screen_;
    int64_t lastChange_ = -1;
    std::optional<Shown> lastCursor_;
    Screen::Bits bits_{};
};
