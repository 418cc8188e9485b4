// RecordingHost.cpp — each call passed on, its result recorded, hand-offs by the clock.
#include "replay/RecordingHost.h"

#include <algorithm>
#include <utility>

using Replay::Record;

RecordingHost::RecordingHost(std::shared_ptr<MacHost> inner, const Screen& screen, HandOff handOff)
    : inner_(std::move(inner)), screen_(screen), handOff_(std::move(handOff)) {}

void RecordingHost::requestScreenshot(Delivery deliver) {
    std::lock_guard<std::mutex> guard(requestLock_);
    requests_.push_back(std::move(deliver));
    shotRequested_.store(true, std::memory_order_release);
}

// A screenshot asked for meanwhile is taken first, so that its mark comes before this
// call's record: a replay copies the screen at the same point of the game.
void RecordingHost::record(const Record& record) {
    if (shotRequested_.load(std::memory_order_acquire)) takeScreenshot();
    encoder_.add(record);
}

void RecordingHost::takeScreenshot() {
    std::vector<Delivery> requests;
    {
        std::lock_guard<std::mutex> guard(requestLock_);
        requests.swap(requests_);
        shotRequested_.store(false, std::memory_order_relaxed);
    }
    for (Delivery& deliver : requests) {
        Shot shot{{}, std::move(deliver)};
        screen_.snapshot(shot.bits);
        shots_.push_back(std::move(shot));
        encoder_.add(Record::of(Record::Kind::screenshot));
    }
    handOff(false);
}

void RecordingHost::handOff(bool last) {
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
    tick_ = std::max(tick_, Replay::tickOf(*origin_, seconds));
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
    record(Record::file(bytes));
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
