// Windows.cpp — the framed window strip at the bottom of the screen and its push
// buttons in their three looks: normal, pressed (inverted) and inactive (greyed).
#include "quickdraw/Spans.h"
#include "toolbox/Toolbox.h"

namespace {

constexpr int64_t buttonCorner = 16;
constexpr int64_t pressed = 10;
constexpr int64_t inactive = 255;

// Whether column h lies inside a neighbouring row's span.
bool within(const Span& s, int64_t h) { return h >= s.left && h < s.right; }

// White body with a black outline: the first and last rows whole, elsewhere the ends
// of each row and every pixel that sticks out past the row above or below.
void drawButtonBody(Screen::Bits& bits, const std::vector<Span>& spans, Point origin) {
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        for (int64_t h = s.left; h < s.right; ++h)
            screenbits::clear(bits, screenbits::index(h + origin.h, s.v + origin.v));
    }
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        const bool edgeRow = i == 0 || i + 1 == spans.size();
        for (int64_t h = s.left; h < s.right; ++h) {
            const bool outline = edgeRow || h == s.left || h == s.right - 1 ||
                                 !within(spans[i - 1], h) || !within(spans[i + 1], h);
            if (outline) screenbits::set(bits, screenbits::index(h + origin.h, s.v + origin.v));
        }
    }
}

} // namespace

void Toolbox::newWindow() {
    GrafPort frame(Rect(0, 316, 512, 342), Point(0, 0));
    PortSaver saver(qd, frame);
    qd.fillRect(frame.portRect, Pat::black);
    windowNeedsUpdate_ = true;
}

void Toolbox::setPort(GrafPort& port) { qd.thePort = &port; }

void Toolbox::paintWindow() {
    {
        PortSaver saver(qd, windowPort);
        qd.eraseRect(windowPort.portRect);
    }
    for (const auto& control : controls_) drawControl(*control);
}

Toolbox::Control& Toolbox::newControl(const Rect& rect, const std::string& title) {
    controls_.push_back(std::make_unique<Control>(rect, title));
    Control& control = *controls_.back();
    if (!windowNeedsUpdate_) drawControl(control);
    return control;
}

void Toolbox::drawControl(Control& control) {
    PortSaver saver(qd, windowPort);
    const Point origin = windowPort.origin;
    const Rect& r = control.rect;
    const std::vector<Span> spans = roundRectSpans(r, buttonCorner);
    screen_.draw([&](Screen::Bits& bits) { drawButtonBody(bits, spans, origin); });

    qd.textSize(12);
    qd.textFace(Style());
    qd.textMode(1);
    const int64_t w = qd.font.width(control.title, 12, Style());
    qd.moveTo(r.left + (r.width() - w) / 2, r.top + (r.height() + 9) / 2);
    qd.drawString(control.title);

    if (control.hilite == pressed) {
        screen_.draw([&](Screen::Bits& bits) {
            for (const Span& s : spans)
                for (int64_t h = s.left; h < s.right; ++h)
                    screenbits::flip(bits, screenbits::index(h + origin.h, s.v + origin.v));
        });
    } else if (control.hilite == inactive) {
        screen_.draw([&](Screen::Bits& bits) {
            for (int64_t v = r.top + 2; v <= r.bottom - 3; ++v)
                for (int64_t h = r.left + 2; h <= r.right - 3; ++h)
                    if (((h ^ v) & 1) != 0)
                        screenbits::clear(bits, screenbits::index(h + origin.h, v + origin.v));
        });
    }
}

void Toolbox::hiliteControl(Control& control, int64_t value) {
    if (value == control.hilite) return;
    control.hilite = value;
    if (!windowNeedsUpdate_) drawControl(control);
}

int64_t Toolbox::trackControl(Control& control) {
    const Point origin = windowPort.origin;
    bool inside = false;
    const auto follow = [&](Point where) {
        const Point p = pin(where);
        const bool now = control.rect.contains(Point(p.h - origin.h, p.v - origin.v));
        if (now == inside) return;
        inside = now;
        control.hilite = inside ? pressed : 0;
        drawControl(control);
    };
    for (;;) {
        service();
        const MouseState held = host_->mouse();
        follow(held.where);
        host_->idle();
        const MouseState after = host_->mouse();
        if (after.down) continue;
        // Released while this pass waited: the press counts where it was released (the
        // host keeps that place for one reading), not where the pointer went after.
        if (held.down) follow(after.where);
        break;
    }
    host_->takeClick(); // the press that started the tracking is used up
    if (!inside) return 0;
    control.hilite = 0;
    drawControl(control);
    return inButton;
}
