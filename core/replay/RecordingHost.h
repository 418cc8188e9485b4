// RecordingHost.h — a MacHost that passes every call on to the real host and records,
// in order, what each call gave the game, for a writer elsewhere to keep.
//
//   auto host = std::make_shared<RecordingHost>(appHost, screen, [&](auto chunk) {...},
//                                               [&] { return appHost->cursorState().mouse; });
//   Toolbox tb(host, screen);
//   host->requestScreenshot(save, 2); // any thread: the screen at the next call, marked
//   host->requestEnd();               // any thread: the run ends at the next call
//
// The game thread only appends a few bytes per call; every second of the host's clock
// (and at once for a screenshot, the quit or the end) it hands what it has to `handOff`,
// which must not block. The clock the game sees is read to the tick (see Replay.h).
// Each new second of it carries a check of the screen, and each new tick the pointer
// when it moved since the game last asked, for a viewer of the replay.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "quickdraw/Screen.h"
#include "replay/Replay.h"
#include "toolbox/MacHost.h"

class RecordingHost : public MacHost {
public:
    using Delivery = std::function<void(const Screen::Bits&)>;
    struct Shot {
        Screen::Bits bits;
        Delivery deliver;
    };
    // What a hand-off carries: the records since the last one, the screenshots marked
    // among them, and whether the game has quit (nothing follows then).
    struct Chunk {
        std::vector<uint8_t> body;
        std::vector<Shot> shots;
        bool last = false;
    };
    using HandOff = std::function<void(Chunk)>;
    // The pointer as it is now, read once a tick for the aim marks. It must take nothing
    // the game has still to read (the host's mouse() may hand a button's release place
    // over once), so it is the host's own view of the pointer, not a call of mouse().
    using Pointer = std::function<Point()>;

    static constexpr double handOffSeconds = 1.0;

    RecordingHost(std::shared_ptr<MacHost> inner, const Screen& screen, HandOff handOff,
                  Pointer pointer);

    // Safe from any thread: at the game's next host call the screen is copied, marked in
    // the recording with the scale it is saved at and handed off with the records, and
    // `deliver` gets the copy.
    void requestScreenshot(Delivery deliver, int64_t scale);
    // Safe from any thread: at the game's next host call the recording ends with the
    // host's end mark and its last hand-off (unless the game quit first); the calls
    // after it pass on unrecorded.
    void requestEnd();

    // MacHost
    double now() override;
    void idle() override { inner_->idle(); }
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override { inner_->flushEvents(); }
    MouseState mouse() override;
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override { inner_->setCursor(kind, pin); }
    int64_t soundVolume() override;
    void setSoundVolume(int64_t volume) override { inner_->setSoundVolume(volume); }
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override { inner_->beep(); }
    void quit() override;

private:
    void record(const Replay::Record& record);
    void mark(const Replay::Record& mark);
    void markTick(int64_t tick);
    void takeScreenshot();
    void handOff(bool last);

    std::shared_ptr<MacHost> inner_;
    const Screen& screen_;
    HandOff handOff_;
    Pointer pointerNow_;
    Replay::Encoder encoder_;
    std::vector<Shot> shots_;
    std::optional<double> origin_; // the first clock reading
    int64_t tick_ = 0;
    double lastHandOff_ = 0;
    Point pointer_;      // where the last mouse record or pointer mark left it
    bool ended_ = false; // the quit or the host's end is recorded: nothing follows

    std::atomic<bool> shotRequested_{false};
    std::atomic<bool> endRequested_{false};
    std::mutex requestLock_; // guards requests_
    std::vector<std::pair<Delivery, int64_t>> requests_;
};
