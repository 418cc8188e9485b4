// ModalDialog.cpp — the modal loop: it keeps the clock and the vertical-blank tasks
// running while it waits, blinks the edit field's caret, edits the field, tracks the
// mouse on buttons and radios, and returns the number of the item the user hit.
#include <optional>
#include <vector>

#include "toolbox/Dialog.h"
#include "toolbox/DialogShapes.h"
#include "toolbox/DialogText.h"
#include "toolbox/Toolbox.h"

namespace {
constexpr int64_t caretBlinkTicks = 32;
constexpr int64_t flashTicks = 8;
constexpr int64_t noItem = 0;
// A click lands on the character whose right edge is at most this far left of it.
constexpr int64_t caretSlack = 3;

// The first edit field of a list, from 1; noItem when there is none.
int64_t firstEditItem(const std::vector<Toolbox::DItem>& items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == Toolbox::DItem::Kind::editText) return static_cast<int64_t>(i + 1);
    return noItem;
}

Point dialogPoint(Point screen) {
    return Point(screen.h - Toolbox::dialogRect.left, screen.v - Toolbox::dialogRect.top);
}
} // namespace

// One call of the modal loop. The caret starts hidden and is hidden again before the
// call returns.
class ModalSession {
public:
    ModalSession(Toolbox& tb, Dialog& dialog)
        : tb_(tb), dialog_(dialog), items_(tb.ditl(dialog.id())), editItem_(firstEditItem(items_)) {
    }

    int64_t run() {
        for (;;) {
            tb_.service();
            const int64_t ticks = tb_.ticks();
            if (!lastBlink_ || ticks - *lastBlink_ >= caretBlinkTicks) {
                drawCaret(!caretShown_);
                lastBlink_ = ticks;
            }
            const std::optional<HostEvent> event = tb_.host().takeEvent();
            if (!event) {
                tb_.host().idle();
                continue;
            }
            const int64_t hit =
                event->kind == HostEvent::Kind::keyDown ? key(event->key) : click(event->where);
            if (hit != noItem) return hit;
        }
    }

private:
    Toolbox& tb_;
    Dialog& dialog_;
    const std::vector<Toolbox::DItem>& items_;
    const int64_t editItem_;
    bool caretShown_ = false;
    std::optional<int64_t> lastBlink_; // none until the first blink, which is at once

    const Toolbox::DItem& item(int64_t n) const { return items_[static_cast<size_t>(n - 1)]; }

    int64_t key(uint8_t c) {
        if (c == enterKey || c == returnKey) {
            tb_.flash(item(1));
            drawCaret(false);
            return 1;
        }
        if (editItem_ == noItem) return noItem;
        drawCaret(false);
        const EditField edited = editField(EditField{dialog_.text(), dialog_.selection()}, c);
        dialog_.setSelection(edited.selection);
        dialog_.setText(edited.text);
        return redrawnEditItem();
    }

    int64_t click(Point where) {
        const Point local = dialogPoint(where);
        for (size_t i = 0; i < items_.size(); ++i) {
            const Toolbox::DItem& hit = items_[i];
            if (!hit.rect.contains(local)) continue;
            const auto n = static_cast<int64_t>(i + 1);
            switch (hit.kind) {
            case Toolbox::DItem::Kind::staticText:
                return noItem;
            case Toolbox::DItem::Kind::button:
            case Toolbox::DItem::Kind::radio:
                if (!tb_.trackItem(dialog_, n)) return noItem;
                drawCaret(false);
                return n;
            case Toolbox::DItem::Kind::editText:
                return placeCaret(hit, local.h);
            }
        }
        return noItem;
    }

    // The caret goes before the first character whose right edge, less the slack,
    // reaches the click; past the end when there is none.
    int64_t placeCaret(const Toolbox::DItem& field, int64_t h) {
        drawCaret(false);
        const std::string text = dialog_.text();
        const int64_t count = characterCount(text);
        int64_t k = 0;
        while (k < count &&
               field.rect.left + tb_.dialogStringWidth(firstCharacters(text, k + 1)) - caretSlack <
                   h)
            ++k;
        dialog_.setSelection(TextSelection{k, k});
        return redrawnEditItem();
    }

    int64_t redrawnEditItem() {
        tb_.inDialog([&] { tb_.drawItem(dialog_, editItem_); });
        drawCaret(false);
        return editItem_;
    }

    // Showing and hiding are the same one-pixel inversion before the caret's character.
    void drawCaret(bool show) {
        if (editItem_ == noItem) return;
        const TextSelection selection = dialog_.selection();
        if (selection.lower != selection.upper || show == caretShown_) return;
        caretShown_ = show;
        const Rect& r = item(editItem_).rect;
        tb_.inDialog([&] {
            const int64_t x =
                r.left + tb_.qd.stringWidth(firstCharacters(dialog_.text(), selection.lower));
            tb_.invertInField(Rect(x, r.top, x + 1, r.bottom), r);
        });
    }
};

int64_t Toolbox::runModal(Dialog& dialog) { return ModalSession(*this, dialog).run(); }

// Follows the mouse until the button is up, at least once, so that a press already
// released over the item still counts. True when it ended inside the item.
bool Toolbox::trackItem(Dialog& dialog, int64_t n) {
    const Rect& rect = ditem(dialog.id(), n).rect;
    bool highlighted = false;
    do {
        service();
        const bool inside = rect.contains(dialogPoint(pin(host_->mouse().where)));
        if (inside != highlighted) {
            highlighted = inside;
            showTracked(dialog, n, highlighted);
        }
        host_->idle();
    } while (host_->mouse().down);
    host_->takeClick(); // the press that started the tracking is used up
    if (highlighted) showTracked(dialog, n, false);
    return highlighted;
}

// A button inverts its rounded inside; a radio is redrawn, with a thicker circle while
// highlighted.
void Toolbox::showTracked(Dialog& dialog, int64_t n, bool highlighted) {
    const DItem& item = ditem(dialog.id(), n);
    inDialog([&] {
        if (item.kind == DItem::Kind::button)
            return invertRoundRect(buttonHighlight(item.rect), highlightCorner);
        drawItem(dialog, n);
        if (!highlighted) return;
        const RadioCircle circle = radioCircle(item.rect);
        paintOval(circle.ring, true);
        paintOval(circle.thickInside, false);
        if (dialog.value(n) != 0) paintOval(circle.dot, true);
    });
}

void Toolbox::flash(const DItem& item) {
    const Rect highlight = buttonHighlight(item.rect);
    inDialog([&] { invertRoundRect(highlight, highlightCorner); });
    const int64_t start = tickCount();
    while (tickCount() < start + flashTicks) host_->idle();
    inDialog([&] { invertRoundRect(highlight, highlightCorner); });
}
