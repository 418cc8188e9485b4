// RecordingHost.cpp — each call passed on, its result recorded, hand-offs by the clock.
#include "replay/RecordingHost.h"

#include <algorithm>
#include <utility>

using Replay::Record;

RecordingHost::RecordingHost(std::shared_ptr<MacHost> inner, const Screen& screen, HandOff handOff,
                             Pointer pointer)
    : inner_(std::move(inner)), screen_(screen), handOff_(std::move(handOff)),
      pointerNow_(std::move(pointer)) {}

void RecordingHost::requestScreenshot(Delivery deliver, int64_t scale) {
    std::lock_guard<std::mutex> guard(requestLock_);
    requests_.emplace_back(std::move(deliver), scale);
    shotRequested_.store(true, std::memory_order_release);
}

void RecordingHost::requestEnd() { endRequested_.store(true, std::memory_order_release); }

// A screenshot asked for meanwhile is taken first, so that its mark comes before this
// call's record: a replay copies the screen at the same point of the game. An end asked
// for ends the recording before the call.
void RecordingHost::record(const Record& record) {
    if (ended_) return;
    if (shotRequested_.load(std::memory_order_acquire)) takeScreenshot();
    if (endRequested_.load(std::memory_order_acquire)) {
        encoder_.add(Record::of(Record::Kind::hostEnd));
        handOff(true);
        return;
    }
    encoder_.add(record);
}

void RecordingHost::mark(const Record& mark) {
    if (!ended_) encoder_.add(mark);
}

// Once a tick: the pointer if it moved unasked, and at each new second the screen's check.
void RecordingHost::markTick(int64_t tick) {
    if (tick == tick_) return;
    const Point where = pointerNow_();
    if (where != pointer_) {
        pointer_ = where;
        mark(Record::pointerAt(where));
    }
    if (tick / Replay::ticksPerSecond != tick_ / Replay::ticksPerSecond) {
        Screen::Bits bits;
        screen_.snapshot(bits);
        mark(Record::numbered(Record::Kind::check, Replay::screenCheck(bits)));
    }
}

void RecordingHost::takeScreenshot() {
    std::vector<std::pair<Delivery, int64_t>> requests;
    {
        std::lock_guard<std::mutex> guard(requestLock_);
        requests.swap(requests_);
        shotRequested_.store(false, std::memory_order_relaxed);
    }
    for (auto& [deliver, scale] : requests) {
        Shot shot{{}, std::move(deliver)};
        screen_.snapshot(shot.bits);
        shots_.push_back(std::move(shot));
        encoder_.add(Record::numbered(Record::Kind::screenshot, scale));
    }
    handOff(false);
}

void RecordingHost::handOff(bool last) {
    if (ended_) return;
    ended_ = last;
    handOff_(Chunk{encoder_.take(), std::exchange(shots_, {}), last});
}

double RecordingHost::now() {
    const double seconds = inner_->now();
    if (!origin_) {
        origin_ = seconds;
        lastHandOff_ = seconds;
        record(Record::clock(seconds));
        return seconds;
    }
    const int64_t tick = std::max(tick_, Replay::tickOf(*origin_, seconds));
    markTick(tick);
    tick_ = tick;
    record(Record::numbered(Record::Kind::now, tick_));
    if (seconds - lastHandOff_ >= handOffSeconds) {
        lastHandOff_ = seconds;
        handOff(false);
    }
    return Replay::clockAt(*origin_, tick_);
}

std::optional<HostEvent> RecordingHost::takeEvent() {
    const std::optional<HostEvent> event = inner_->takeEvent();
    record(Record::taken(event));
    return event;
}

MouseState RecordingHost::mouse() {
    const MouseState state = inner_->mouse();
    pointer_ = state.where;
    record(Record::mouseAt(state));
    return state;
}

bool RecordingHost::takeClick() {
    const bool clicked = inner_->takeClick();
    record(Record::flagged(Record::Kind::click, clicked));
    return clicked;
}

int64_t RecordingHost::soundVolume() {
    const int64_t volume = inner_->soundVolume();
    record(Record::numbered(Record::Kind::volume, volume));
    return volume;
}

std::optional<std::vector<uint8_t>> RecordingHost::readFile(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = inner_->readFile(name);
    record(Record::file(bytes ? &*bytes : nullptr));
    return bytes;
}

bool RecordingHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const bool written = inner_->writeFile(name, bytes);
    record(Record::flagged(Record::Kind::fileWrite, written));
    return written;
}

// The last hand-off comes before the real quit, which may end the process.
void RecordingHost::quit() {
    record(Record::of(Record::Kind::quit));
    handOff(true);
    inner_->quit();
}
