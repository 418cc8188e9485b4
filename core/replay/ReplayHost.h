// ReplayHost.h — a MacHost fed from a recording: every call the game makes is answered
// with what the recorded game got at the same call; what the game sends out goes
// nowhere, or to the hooks a player of the recording sets.
//
//   ReplayHost::Hooks hooks;
//   hooks.onEnd = [](const ReplayHost::Ending& e) { ...; std::exit(e.exitStatus()); };
//   auto host = std::make_shared<ReplayHost>(std::move(file), screen, hooks);
//   Toolbox tb(host, screen);  Game(tb).run();
//
// A call of another kind than the recording has next, a screen that differs from the
// recording's check, or a call past its end, ends the replay through onEnd; so does the
// game's quit, or the mark of the host's own end. Each record is decoded once, and
// checked as it is (Replay::Cursor): a damaged one ends the replay there as a cut-off
// recording, with `damage` saying what is wrong.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "replay/Replay.h"
#include "toolbox/MacHost.h"
#include "toolbox/TickClock.h"

class ReplayHost : public MacHost {
public:
    struct Ending {
        enum class Status { ok, cut, desync, stopped }; // stopped: by a viewer
        Status status = Status::ok;
        int64_t call = 0;     // the call the replay stopped at, from 1
        std::string expected; // desync: what the recording had there
        std::string got;      // desync: what the game asked for
        std::string damage;   // cut: the damaged record the recording ends at, if one
        static Ending ok(int64_t call) { return with(Status::ok, call); }
        static Ending cut(int64_t call, std::string damage = "") {
            Ending e = with(Status::cut, call);
            e.damage = std::move(damage);
            return e;
        }
        static Ending desync(int64_t call, std::string expected, std::string got) {
            Ending e = with(Status::desync, call);
            e.expected = std::move(expected);
            e.got = std::move(got);
            return e;
        }
        static Ending with(Status status, int64_t call) {
            Ending e;
            e.status = status;
            e.call = call;
            return e;
        }
        int exitStatus() const { return status == Status::desync ? 3 : 0; }
        // "ok", "cut", "stopped" or "desync call=N expected=X got=Y".
        std::string describe() const;
    };
    struct Hooks {
        // The recorded clock, in seconds from the first reading, at every now().
        std::function<void(double seconds)> onClock;
        // A screenshot mark, counted from 1, reached before the call that follows it, and
        // the scale the picture was saved at (0 when the recording does not say).
        std::function<void(int64_t number, int64_t scale)> onScreenshot;
        // The recorded pointer: at each mouse() and at each pointer mark between them.
        std::function<void(const MouseState&)> onMouse;
        std::function<void(CursorKind, const Rect&)> onCursor;
        std::function<void()> onBeep;
        // Must not return (end the process, or throw); if it does, the game waits for good.
        std::function<void(const Ending&)> onEnd;
    };

    // `screen` is the one the game draws on, which the recording's checks are compared with.
    ReplayHost(Replay::File file, const Screen& screen, Hooks hooks);

    // Safe from any thread (a viewer stops a replay from its own).
    int64_t tick() const { return tick_.load(std::memory_order_relaxed); }
    double seconds() const { return TickClock::startOf(tick()); }

    // MacHost
    double now() override;
    void idle() override {}
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override {}
    MouseState mouse() override;
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override;
    int64_t soundVolume() override;
    void setSoundVolume(int64_t) override {}
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override;
    void quit() override;

private:
    // The next record, screenshot marks passed on the way; it must be of one of the
    // two kinds (the same kind twice for one), else the replay ends.
    Replay::Record take(const char* call, Replay::Record::Kind kind, Replay::Record::Kind other);
    Replay::Record take(const char* call, Replay::Record::Kind kind) {
        return take(call, kind, kind);
    }
    [[noreturn]] void end(Ending ending);

    // Passes a mark on the way to `call`; a check that fails or the host's end ends there.
    void pass(const Replay::Record& mark, const char* call);

    Replay::File file_;
    Replay::Cursor cursor_;
    const Screen& screen_;
    Hooks hooks_;
    double origin_ = 0;
    std::atomic<int64_t> tick_{0};
    int64_t calls_ = 0;
    int64_t shots_ = 0;
    MouseState pointer_; // the last mouse() answer, moved by pointer marks
};
