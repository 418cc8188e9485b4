// DrawingBench.cpp — the drawing calls the screens lean on, each next to a baseline
// measured in the same run: fillRect of the whole playfield (rows 0-316) against a
// memset of the same 20,288 bytes (it must stay within 3x), drawString of a 40-character
// line at 12 and 48 points, and the PNG of the full screen at scale 1 and 2 against
// zlib's compress2 at level 9 of the same raw image (the writer's floor).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "headless/ScriptedGame.h"
#include "quickdraw/Png.h"

namespace {

constexpr int64_t playfieldRows = 317;
constexpr size_t playfieldBytes = playfieldRows * Screen::rowBytes; // 20,288
constexpr const char* fortyCharacters = "KIV TESMAROK 1.0  Score multiplier = 6 ";

struct DrawingMachine : ScriptedToolbox<> {
    DrawingMachine() {
        tb.newWindow();
        tb.setPort(tb.gamePort);
    }

    // A playfield like the game's: black, with white lines of text.
    void drawScene() {
        tb.qd.fillRect(Rect(0, 0, 512, playfieldRows), Pat::black);
        tb.qd.textMode(3);
        for (int64_t line = 0; line < 12; ++line) {
            tb.qd.textSize(line % 3 == 0 ? 24 : 12);
            tb.qd.moveTo(20 + 8 * line, 30 + 24 * line);
            tb.qd.drawString(fortyCharacters);
        }
    }
};

void BM_FillRectPlayfield(benchmark::State& state) {
    DrawingMachine m;
    const Rect playfield(0, 0, 512, playfieldRows);
    for (auto _ : state) m.tb.qd.fillRect(playfield, Pat::black);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * playfieldBytes));
}
BENCHMARK(BM_FillRectPlayfield);

void BM_MemsetPlayfield(benchmark::State& state) {
    std::vector<uint8_t> bytes(playfieldBytes);
    for (auto _ : state) {
        std::memset(bytes.data(), 0xFF, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * playfieldBytes));
}
BENCHMARK(BM_MemsetPlayfield);

// Argument: the text size in points.
void BM_DrawString40(benchmark::State& state) {
    DrawingMachine m;
    m.tb.qd.fillRect(Rect(0, 0, 512, playfieldRows), Pat::black);
    m.tb.qd.textMode(3);
    m.tb.qd.textSize(state.range(0));
    for (auto _ : state) {
        m.tb.qd.moveTo(4, 200);
        m.tb.qd.drawString(fortyCharacters);
    }
}
BENCHMARK(BM_DrawString40)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

// Argument: the scale.
void BM_PngBytes(benchmark::State& state) {
    DrawingMachine m;
    m.drawScene();
    const Screen::Snapshot shot = m.screen.snapshot();
    size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = pngBytes(shot.bytes, state.range(0));
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PngBytes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The PNG's unfiltered rows (a filter byte, then one grey byte per pixel), at a scale.
std::vector<uint8_t> rawImage(const Screen::Bits& bits, int64_t scale) {
    std::vector<uint8_t> raw;
    for (int64_t v = 0; v < Screen::height * scale; ++v) {
        raw.push_back(0);
        for (int64_t h = 0; h < Screen::width * scale; ++h) {
            const int64_t i = screenbits::index(h / scale, v / scale);
            raw.push_back(screenbits::test(bits, i) ? 0 : 255);
        }
    }
    return raw;
}

// Argument: the scale.
void BM_Compress2Level9(benchmark::State& state) {
    DrawingMachine m;
    m.drawScene();
    const std::vector<uint8_t> raw = rawImage(m.screen.snapshot().bytes, state.range(0));
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    for (auto _ : state) {
        uLongf length = static_cast<uLongf>(packed.size());
        compress2(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 9);
        benchmark::DoNotOptimize(packed.data());
    }
}
BENCHMARK(BM_Compress2Level9)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
