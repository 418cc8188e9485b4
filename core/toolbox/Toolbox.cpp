// Toolbox.cpp — construction, the tick clock and the vertical-blank task queue.
#include "toolbox/Toolbox.h"

#include "toolbox/TickClock.h"

#include <algorithm>
#include <cmath>

#include "sound/FTSound.h"
#include "toolbox/Dialog.h"

namespace {
constexpr Rect gamePortRect = Rect(0, 0, 512, 317);
constexpr Rect windowPortRect = Rect(0, 0, 510, 24);
} // namespace

Toolbox::Toolbox(std::shared_ptr<MacHost> host, Screen& screen)
    : gamePort(gamePortRect, Point(0, 0)), windowPort(windowPortRect, Point(1, 317)),
      qd(screen, gamePort), host_(std::move(host)), screen_(screen),
      sound_(std::make_unique<FTSound>()) {
    start_ = host_->now();
    // Dormant until startSound() arms it, as its count is still 0.
    soundVBL.vblAddr = [this] { soundDriverTick(); };
}

// Defined here because deleting sound_ needs the complete FTSound type.
Toolbox::~Toolbox() = default;

void Toolbox::service() {
    ticks_ = TickClock::ticksIn(host_->now() - start_);
    // Runs one pass per missed tick: from serviced_ 2 to ticks_ 5 makes three. Counting the tick
    // before its pass keeps a callback that polls the clock from running it again.
    while (serviced_ < ticks_) {
        ++serviced_;
        // A copy: tasks installed during the pass wait for the next one; tasks removed
        // during the pass are still serviced in it.
        std::vector<VBLTask*> pass = vblQueue_;
        pass.push_back(&soundVBL);
        for (VBLTask* task : pass) {
            if (task->vblCount <= 0) continue;
            // The count is 0 before the call, so a new count stored by the callback survives.
            if (--task->vblCount == 0 && task->vblAddr) task->vblAddr();
        }
    }
}

int64_t Toolbox::tickCount() {
    service();
    return ticks_;
}

void Toolbox::waitForNextTick() {
    const int64_t t0 = tickCount();
    while (tickCount() == t0) host_->idle();
}

void Toolbox::vInstall(VBLTask& task) {
    // A second entry would count the task down twice per tick.
    if (std::find(vblQueue_.begin(), vblQueue_.end(), &task) == vblQueue_.end())
        vblQueue_.push_back(&task);
}

// The task must outlive any pass in progress, which still holds its pointer.
void Toolbox::vRemove(VBLTask& task) { std::erase(vblQueue_, &task); }

std::shared_ptr<Dialog> Toolbox::shownDialog() const {
    std::lock_guard<std::mutex> guard(dialogLock_);
    return shownDialog_;
}

void Toolbox::setOpenDialog(std::shared_ptr<Dialog> dialog) {
    openDialog_ = dialog;
    // The lock covers shownDialog_ alone; openDialog_ is for the game thread.
    std::lock_guard<std::mutex> guard(dialogLock_);
    shownDialog_ = std::move(dialog);
}
