// ReplayPace.cpp — the recorded second due at each real moment.
#include "host/ReplayPace.h"

#include <algorithm>

#include "toolbox/TickClock.h"

bool ReplayPace::due(double recorded, double now) {
    std::lock_guard<std::mutex> guard(lock_);
    if (recorded < from_) { // before the start or a jump's end: at full speed
        shown_ = std::max(shown_, recorded);
        return true;
    }
    if (!anchorReal_) {
        anchorReal_ = now;
        anchorRecorded_ = recorded;
    }
    if (positionAt(now) < recorded) return false;
    shown_ = std::max(shown_, recorded);
    return true;
}

double ReplayPace::position() const {
    std::lock_guard<std::mutex> guard(lock_);
    return shown_;
}

double ReplayPace::positionAt(double now) const {
    if (!anchorReal_) return anchorRecorded_;
    return paused_ ? anchorRecorded_ : anchorRecorded_ + (now - *anchorReal_) * speed_;
}

void ReplayPace::anchor(double now) {
    if (!anchorReal_) return;
    anchorRecorded_ = positionAt(now);
    anchorReal_ = now;
}

void ReplayPace::pause(double now) {
    std::lock_guard<std::mutex> guard(lock_);
    anchor(now);
    paused_ = !paused_;
}

// The next tick after the one shown becomes due; the game runs to it and waits again.
void ReplayPace::step() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!paused_) return;
    anchorRecorded_ = std::max(anchorRecorded_, shown_) + TickClock::startOf(1);
}

void ReplayPace::faster(double now) {
    std::lock_guard<std::mutex> guard(lock_);
    anchor(now);
    speed_ = std::min(fastest, speed_ * 2);
}

void ReplayPace::slower(double now) {
    std::lock_guard<std::mutex> guard(lock_);
    anchor(now);
    speed_ = std::max(slowest, speed_ / 2);
}

// The seconds up to the jump's end run at full speed; the pace starts again there.
void ReplayPace::forward() {
    std::lock_guard<std::mutex> guard(lock_);
    from_ = std::max(from_, shown_) + jumpSeconds;
    anchorReal_.reset();
}

double ReplayPace::backTarget() const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::max(0.0, std::max(shown_, from_) - jumpSeconds);
}

void ReplayPace::startAgain(double from) {
    std::lock_guard<std::mutex> guard(lock_);
    from_ = from;
    anchorReal_.reset();
    anchorRecorded_ = 0;
    shown_ = 0;
}

double ReplayPace::speed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return speed_;
}

bool ReplayPace::paused() const {
    std::lock_guard<std::mutex> guard(lock_);
    return paused_;
}
