// ReplayHost.cpp — each call answered from the recording, in order.
#include "replay/ReplayHost.h"

#include <chrono>
#include <thread>
#include <utility>

using Replay::Record;

// Only a desync leaves the switch, since it alone needs the call number and both names; a cut
// returns plain "cut" even when `damage` is set.
std::string ReplayHost::Ending::describe() const {
    switch (status) {
    case Status::ok:
        return "ok";
    case Status::cut:
        return "cut";
    case Status::stopped:
        return "stopped";
    case Status::desync:
        break;
    }
    return "desync call=" + std::to_string(call) + " expected=" + expected + " got=" + got;
}

// The cursor is built on the member `file_`, not on the parameter, which has been moved from by
// then; `file_` must therefore stay declared before `cursor_`.
ReplayHost::ReplayHost(Replay::File file, const Screen& screen, Hooks hooks)
    : file_(std::move(file)), cursor_(file_.body, file_.format), screen_(screen),
      hooks_(std::move(hooks)) {}

// Counts the call once, however many marks are passed before its record. The cases that call end()
// need no break, because end() never returns.
Record ReplayHost::take(const char* call, Record::Kind kind, Record::Kind other) {
    ++calls_;
    for (;;) {
        Record r;
        switch (cursor_.next(r)) {
        case Replay::Cursor::Step::end:
            end(cursor_.complete() ? Ending::desync(calls_, "end", call) : Ending::cut(calls_));
        case Replay::Cursor::Step::damaged: // the recording ends here, as a cut one does
            end(Ending::cut(calls_, cursor_.damage()));
        case Replay::Cursor::Step::record:
            break;
        }
        // Marks are handled only when the game makes its next answered call, so a check sees the
        // screen as the game left it just before that call.
        if (Replay::isMark(r.kind)) {
            pass(r, call);
            continue;
        }
        if (r.kind != kind && r.kind != other)
            end(Ending::desync(calls_, Replay::callName(r.kind), call));
        return r;
    }
}

void ReplayHost::pass(const Record& mark, const char* call) {
    switch (mark.kind) {
    case Record::Kind::screenshot:
        if (hooks_.onScreenshot) hooks_.onScreenshot(++shots_, mark.number);
        break;
    case Record::Kind::pointer:
        // A pointer mark moves only the position; the rest of the state stays as the last mouse()
        // answer left it.
        pointer_.where = mark.mouse.where;
        if (hooks_.onMouse) hooks_.onMouse(pointer_);
        break;
    case Record::Kind::check: {
        Screen::Bits bits;
        screen_.snapshot(bits);
        if (Replay::screenCheck(bits) != static_cast<uint32_t>(mark.number))
            end(Ending::desync(calls_, "check", call));
        break;
    }
    case Record::Kind::hostEnd:
        // take() has already counted the call being made, which the recording never answered: if
        // it is the 5th, the ending says 4.
        end(Ending::ok(calls_ - 1));
    default:
        break;
    }
}

// The endless sleep keeps the [[noreturn]] promise if the hook is unset or returns.
void ReplayHost::end(Ending ending) {
    if (hooks_.onEnd) hooks_.onEnd(ending);
    // As after a quit: the program ends elsewhere, the game thread waits.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

double ReplayHost::now() {
    const Record r = take("now", Record::Kind::clockOrigin, Record::Kind::now);
    double seconds = 0;
    // An origin record restarts the tick count at 0; later readings are ticks that clockAt() turns
    // into seconds from that origin.
    if (r.kind == Record::Kind::clockOrigin) {
        origin_ = r.seconds;
        tick_.store(0, std::memory_order_relaxed);
        seconds = origin_;
    } else {
        tick_.store(r.number, std::memory_order_relaxed);
        seconds = Replay::clockAt(origin_, r.number);
    }
    // `this->` reaches the method past the local of the same name: the hook gets time derived from
    // the tick alone, the game the origin-based reading.
    if (hooks_.onClock) hooks_.onClock(this->seconds());
    return seconds;
}

std::optional<HostEvent> ReplayHost::takeEvent() {
    const Record r = take("takeEvent", Record::Kind::noEvent, Record::Kind::event);
    if (r.kind == Record::Kind::noEvent) return std::nullopt;
    return r.event;
}

MouseState ReplayHost::mouse() {
    const Record r = take("mouse", Record::Kind::mouse);
    pointer_ = r.mouse;
    if (hooks_.onMouse) hooks_.onMouse(r.mouse);
    return r.mouse;
}

bool ReplayHost::takeClick() { return take("takeClick", Record::Kind::click).flag; }

// Uses no record and leaves `calls_` alone, as beep() does.
void ReplayHost::setCursor(CursorKind kind, const Rect& pin) {
    if (hooks_.onCursor) hooks_.onCursor(kind, pin);
}

int64_t ReplayHost::soundVolume() { return take("soundVolume", Record::Kind::volume).number; }

// The name is not compared with the recording. A false flag gives nullopt, which differs from an
// empty file.
std::optional<std::vector<uint8_t>> ReplayHost::readFile(const std::string&) {
    const Record r = take("readFile", Record::Kind::fileRead);
    if (!r.flag) return std::nullopt;
    return std::vector<uint8_t>(r.bytes.begin(), r.bytes.end());
}

bool ReplayHost::writeFile(const std::string&, const std::vector<uint8_t>&) {
    return take("writeFile", Record::Kind::fileWrite).flag;
}

void ReplayHost::beep() {
    if (hooks_.onBeep) hooks_.onBeep();
}

// Here the quit has its own record, so it counts as the last call.
void ReplayHost::quit() {
    take("quit", Record::Kind::quit);
    end(Ending::ok(calls_));
}
