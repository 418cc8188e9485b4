// TestAids.cpp — the captures, the automatic click and the latency probe's hooks.
#include "app/TestAids.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "quickdraw/Png.h"

namespace {

// Written beside the file and renamed over it, so that a reader never sees half a
// picture; not flushed to storage, as a lost capture costs nothing.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return;
    }
    std::error_code ignored;
    std::filesystem::rename(partial, path, ignored);
}

} // namespace

TestAids::TestAids(const DesktopAids& aids, AppHost& host, const FTSound& sound,
                   Clock::time_point start)
    : host_(host), probe_(LatencyProbe::open(aids)), captureDirectory_(aids.captureDirectory),
      nextCapture_(start + captureInterval) {
    if (probe_) host_.onIdle([probe = probe_.get(), &sound] { probe->watchBoom(sound); });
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

// The picture as shown, cursor included, at the window's scale. The directory is not
// made and failures are silent; a failed picture uses up its number all the same.
void TestAids::capture(ScreenView& view) {
    const std::vector<uint8_t> png = pngBytes(view.picture(true), view.pixelScale());
    ++captureCount_;
    char name[48];
    std::snprintf(name, sizeof name, "app%02lld.png", static_cast<long long>(captureCount_));
    if (!png.empty()) writeBytes(*captureDirectory_ / name, png);
}
