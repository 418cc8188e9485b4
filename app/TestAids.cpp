// TestAids.cpp — the captures, the automatic click and the latency probe's hooks.
#include "app/TestAids.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "app/Platform.h"
#include "quickdraw/Png.h"

TestAids::TestAids(const DesktopAids& aids, AppHost& host, const FTSound& sound,
                   Clock::time_point start)
    : host_(host), probe_(LatencyProbe::open(aids)), captureDirectory_(aids.captureDirectory),
      nextCapture_(start + captureInterval) {
    if (probe_) host_.onIdle([probe = probe_.get(), &sound] { probe->watchBoom(sound); });
    std::error_code error;
    if (captureDirectory_ && !std::filesystem::is_directory(*captureDirectory_, error)) {
        std::fprintf(stderr, "kiv-tesmarok: KT_CAPTURE: %s: %s; no picture is captured\n",
                     utf8Of(*captureDirectory_).c_str(),
                     error ? error.message().c_str() : "not a directory");
        captureDirectory_.reset();
    }
    if (aids.autoClickDelay)
        autoClickAt_ = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(*aids.autoClickDelay));
}

void TestAids::pressed(const SDL_Event& event) {
    if (probe_ && event.type == SDL_MOUSEBUTTONDOWN) probe_->click(event.button.timestamp);
}

void TestAids::presented(const Screen::Bits& shown) {
    if (probe_) probe_->presented(shown);
}

void TestAids::run(Clock::time_point now, ScreenView& view) {
    if (captureDirectory_ && now >= nextCapture_) {
        nextCapture_ += captureInterval;
        capture(view);
    }
    if (autoClickAt_ && now >= *autoClickAt_) {
        autoClickAt_.reset();
        host_.mouseDown(autoClickPoint);
        host_.mouseUp(autoClickPoint);
    }
}

// The picture as shown, cursor included, at the window's scale, written whole and
// renamed (a reader never sees half a picture). The directory is not made; the first
// failure is said in one line and the captures stop.
void TestAids::capture(ScreenView& view) {
    const std::vector<uint8_t> png = pngBytes(view.picture(true), view.pixelScale());
    ++captureCount_;
    char name[48];
    std::snprintf(name, sizeof name, "app%02lld.png", static_cast<long long>(captureCount_));
    std::string whyNot = "the picture could not be encoded";
    if (!png.empty() && writeFileAtomically(*captureDirectory_ / name, png, &whyNot)) return;
    std::fprintf(stderr,
                 "kiv-tesmarok: KT_CAPTURE: %s: cannot be written: %s; no more pictures "
                 "are captured\n",
                 utf8Of(*captureDirectory_ / name).c_str(), whyNot.c_str());
    captureDirectory_.reset();
}
