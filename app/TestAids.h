// TestAids.h — what the desktop does only for its tests and benchmarks, when the
// environment asks for it (DesktopAids): a capture of the shown picture every 3 s
// (KT_CAPTURE), one click at the notice's centre after a delay (KT_AUTOCLICK), and the
// latency probe (KT_LATENCYLOG), told of the presses, the pictures and the booms.
//
//   TestAids aids(environment, *host, toolbox->sound(), Clock::now());
//   aids.pressed(event);            // every SDL event
//   aids.presented(view->shown());  // after each picture reaches the window
//   aids.run(Clock::now(), *view);  // once a pass of the loop
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppHost.h"
#include "app/Environment.h"
#include "app/LatencyProbe.h"
#include "app/ScreenView.h"

class FTSound;

class TestAids {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto captureInterval = std::chrono::seconds(3);
    static constexpr Point autoClickPoint{256, 150};

    // The probe watches the booms of `sound` from the host's idle.
    TestAids(const DesktopAids& aids, AppHost& host, const FTSound& sound, Clock::time_point start);

    // The latency probe, for the audio output; none without KT_LATENCYLOG.
    LatencyProbe* probe() const { return probe_.get(); }
    void pressed(const SDL_Event& event);
    void presented(const Screen::Bits& shown);
    // The capture and the click, when they are due.
    void run(Clock::time_point now, ScreenView& view);

private:
    void capture(ScreenView& view);

    AppHost& host_;
    std::unique_ptr<LatencyProbe> probe_;
    std::optional<std::filesystem::path> captureDirectory_;
    int64_t captureCount_ = 0;
    Clock::time_point nextCapture_;
    std::optional<Clock::time_point> autoClickAt_;
};
