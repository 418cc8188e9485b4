// Events.cpp — event records, the mouse and its pin, the cursor, the classic random
// number generator, whole-file reads and writes, and leaving the program.
#include <chrono>
#include <thread>

#include "toolbox/Toolbox.h"

Point Toolbox::pin(Point p) const {
    p.v = std::min(crsrPin_.bottom, std::max(p.v, crsrPin_.top));
    p.h = std::min(crsrPin_.right, std::max(p.h, crsrPin_.left));
    return p;
}

bool Toolbox::getNextEvent(EventRecord& event) {
    service();
    if (windowNeedsUpdate_) {
        windowNeedsUpdate_ = false;
        paintWindow();
        event = EventRecord{updateEvt, 0, pin(host_->mouse().where)};
        return true;
    }
    const std::optional<HostEvent> taken = host_->takeEvent();
    if (!taken) {
        host_->idle();
        event = EventRecord{};
        return false;
    }
    if (taken->kind == HostEvent::Kind::keyDown) {
        event = EventRecord{keyDown, taken->key, pin(host_->mouse().where)};
    } else {
        event = EventRecord{mouseDown, 0, pin(taken->where)};
    }
    return true;
}

bool Toolbox::button() {
    service();
    host_->idle();
    const bool down = host_->mouse().down;
    const bool clicked = host_->takeClick(); // always asked, so a pending click is used up
    return down || clicked;
}

Point Toolbox::getMouse() {
    service();
    const Point p = pin(host_->mouse().where);
    return Point(p.h - qd.thePort->origin.h, p.v - qd.thePort->origin.v);
}

Point Toolbox::mousePoint() { return pin(host_->mouse().where); }

void Toolbox::flushEvents() { host_->flushEvents(); }

void Toolbox::setCursor(CursorKind kind) {
    if (kind == cursor_) return;
    cursor_ = kind;
    host_->setCursor(kind, crsrPin_);
}

void Toolbox::setCrsrPin(const Rect& rect) {
    crsrPin_ = rect;
    host_->setCursor(cursor_, rect);
}

// Park and Miller's minimal standard generator, as the classic toolbox ran it.
int16_t Toolbox::random() {
    const int64_t s = (static_cast<int64_t>(randSeed) & 0x7FFFFFFF) * 16807 % 2147483647;
    randSeed = static_cast<int32_t>(s);
    const auto r = static_cast<int16_t>(static_cast<uint16_t>(s & 0xFFFF));
    return r == -32768 ? 0 : r;
}

Toolbox::FileResult Toolbox::readFile(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = host_->readFile(name);
    if (!bytes) return FileResult{fnfErr, {}};
    return FileResult{noErr, std::move(*bytes)};
}

int64_t Toolbox::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    return host_->writeFile(name, bytes) ? noErr : writErr;
}

void Toolbox::exitToShell() {
    host_->quit();
    // The host is shutting the process down; no further game code may run.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
