// DialogDrawing.cpp — dialogs on the screen: the framed box, the alert icon and the
// default-button outline, the four kinds of item, word-wrapped static text, and the
// rounded-rectangle, oval and inversion primitives the modal loop highlights with.
#include <algorithm>

#include "toolbox/CautionIcon.h"
#include "toolbox/Dialog.h"
#include "toolbox/DialogShapes.h"
#include "toolbox/DialogText.h"
#include "toolbox/Toolbox.h"

namespace {

constexpr Rect alertIconRect = Rect(10, 20, 42, 52);
constexpr int64_t lineSpacing = 16;
constexpr int64_t firstBaseline = 12; // below a text box's top

Rect grownBy(const Rect& r, int64_t n) { return r.insetBy(-n, -n); }

// Baseline of a one-line title centred in an item's height.
int64_t titleBaseline(const Rect& r) { return r.top + (r.height() + 9) / 2; }

// Bands around dialogRect, outermost first: a black line eight pixels out, a white
// line, a three-pixel black band, and white up to three pixels beyond dialogRect.
void drawFrame(QuickDraw& qd) {
    GrafPort screenPort(Rect(0, 0, Screen::width, Screen::height), Point(0, 0));
    PortSaver saver(qd, screenPort);
    struct Band {
        int64_t outset;
        Pat pat;
    };
    for (const Band& band :
         {Band{8, Pat::black}, Band{7, Pat::white}, Band{6, Pat::black}, Band{3, Pat::white}})
        qd.fillRect(grownBy(Toolbox::dialogRect, band.outset), band.pat);
}

// One primitive: the spans inked under one screen lock.
void inkLocked(Screen& screen, const std::vector<Span>& spans, Point origin, Ink ink) {
    screen.draw([&](Screen::Bits& bits) { inkSpans(bits, spans, origin, ink); });
}

} // namespace

void Toolbox::drawDialog(Dialog& dialog) {
    drawFrame(qd);
    const DialogTemplate& shape = dialogTemplate(dialog.id());
    const size_t count = shape.items.size();
    inDialog([&] {
        if (shape.kind == DialogTemplate::Kind::alert) {
            drawIcon(alertIconRect);
            frameRoundRect(grownBy(ditem(dialog.id(), 1).rect, 4), buttonCorner, 3);
        }
        for (size_t n = 1; n <= count; ++n) drawItem(dialog, static_cast<int64_t>(n));
    });
}

void Toolbox::drawItem(Dialog& dialog, int64_t n) {
    const DItem& item = ditem(dialog.id(), n);
    switch (item.kind) {
    case DItem::Kind::button:
        return drawButtonItem(item);
    case DItem::Kind::radio:
        return drawRadioItem(dialog, n, item);
    case DItem::Kind::editText:
        return drawEditItem(dialog, item);
    case DItem::Kind::staticText:
        return textBox(substituteParam0(item.text, dialog.param0()), item.rect);
    }
}

void Toolbox::drawButtonItem(const DItem& item) {
    const Rect& r = item.rect;
    qd.fillRect(r, Pat::white);
    frameRoundRect(r, buttonCorner, 1);
    qd.moveTo(r.left + (r.width() - qd.stringWidth(item.text)) / 2, titleBaseline(r));
    qd.drawString(item.text);
}

void Toolbox::drawRadioItem(Dialog& dialog, int64_t n, const DItem& item) {
    const Rect& r = item.rect;
    const RadioCircle circle = radioCircle(r);
    qd.fillRect(r, Pat::white);
    paintOval(circle.ring, true);
    paintOval(circle.inside, false);
    if (dialog.value(n) != 0) paintOval(circle.dot, true);
    if (item.text.empty()) return;
    qd.moveTo(r.left + 17, titleBaseline(r));
    qd.drawString(item.text);
}

// A one-pixel frame three pixels outside the field, the text, and the selection
// inverted. The caret of an empty selection is the modal loop's. A text wider than the
// field is cut at its edge, and so is its selection.
void Toolbox::drawEditItem(Dialog& dialog, const DItem& item) {
    const Rect& r = item.rect;
    qd.fillRect(grownBy(r, 3), Pat::black);
    qd.fillRect(grownBy(r, 2), Pat::white);
    const std::string text = dialog.text();
    GrafPort field = *qd.thePort;
    field.portRect = r.intersection(field.portRect);
    {
        PortSaver saver(qd, field);
        qd.moveTo(r.left, r.top + firstBaseline);
        qd.drawString(text);
    }
    const TextSelection selection = dialog.selection();
    if (selection.lower == selection.upper) return;
    const int64_t x1 = r.left + qd.stringWidth(firstCharacters(text, selection.lower));
    const int64_t x2 = r.left + qd.stringWidth(firstCharacters(text, selection.upper));
    invertInField(Rect(x1, r.top, x2, r.bottom), r);
}

// Lines 16 pixels apart from the first baseline; a line whose baseline falls below the
// box is dropped with every line after it.
void Toolbox::textBox(std::string_view text, const Rect& rect) {
    qd.fillRect(rect, Pat::white);
    const std::vector<std::string> lines =
        wrapLines(text, rect.width(), [this](std::string_view s) { return qd.stringWidth(s); });
    int64_t baseline = rect.top + firstBaseline;
    for (const std::string& line : lines) {
        if (baseline > rect.bottom) return;
        qd.moveTo(rect.left, baseline);
        qd.drawString(line);
        baseline += lineSpacing;
    }
}

void Toolbox::frameRoundRect(const Rect& rect, int64_t diameter, int64_t pen) {
    const Point origin = qd.thePort->origin;
    const std::vector<Span> outer = roundRectSpans(rect, diameter);
    const std::vector<Span> inner =
        roundRectSpans(rect.insetBy(pen, pen), std::max<int64_t>(diameter - 2 * pen, 0));
    screen_.draw([&](Screen::Bits& bits) {
        inkSpans(bits, outer, origin, Ink::black);
        inkSpans(bits, inner, origin, Ink::white);
    });
}

void Toolbox::invertRect(const Rect& rect) {
    inkLocked(screen_, rectSpans(rect), qd.thePort->origin, Ink::invert);
}

void Toolbox::invertInField(const Rect& rect, const Rect& field) {
    const Rect inside = rect.intersection(field);
    if (!inside.isEmpty()) invertRect(inside);
}

void Toolbox::invertRoundRect(const Rect& rect, int64_t diameter) {
    inkLocked(screen_, roundRectSpans(rect, diameter), qd.thePort->origin, Ink::invert);
}

void Toolbox::paintOval(const Rect& rect, bool black) {
    inkLocked(screen_, ovalSpans(rect), qd.thePort->origin, black ? Ink::black : Ink::white);
}

// The alert icon, 32 × 32 at the rectangle's top-left corner, white pixels included.
void Toolbox::drawIcon(const Rect& rect) {
    const int64_t top = rect.top + qd.thePort->origin.v;
    const int64_t left = rect.left + qd.thePort->origin.h;
    screen_.draw([&](Screen::Bits& bits) {
        for (int64_t i = 0; i < 32; ++i) {
            for (int64_t j = 0; j < 32; ++j) {
                const int64_t h = left + j;
                if (h < 0 || h >= Screen::width) continue;
                const bool black = ((cautionIcon[static_cast<size_t>(i)] >> (31 - j)) & 1) != 0;
                screenbits::put(bits, screenbits::index(h, top + i), black);
            }
        }
    });
}
