// ReplayBench.cpp — what recording costs the game thread in a tick: the host calls of
// one tick of a wave as the desktop makes them (sixteen polls of now, now, mouse, now
// and takeEvent), on a bare host and on the recording host in front of it.
#include <benchmark/benchmark.h>

#include <memory>

#include "headless/ScriptHost.h"
#include "replay/RecordingHost.h"

namespace {

constexpr int pollsPerTick = 16;

template <typename Host> void oneTick(Host& host) {
    for (int i = 0; i < pollsPerTick; ++i) {
        benchmark::DoNotOptimize(host.now());
        benchmark::DoNotOptimize(host.now());
        benchmark::DoNotOptimize(host.mouse());
        benchmark::DoNotOptimize(host.now());
        benchmark::DoNotOptimize(host.takeEvent());
        host.idle();
    }
}

std::shared_ptr<ScriptHost> pollingHost() {
    auto host = std::make_shared<ScriptHost>();
    host->idleStep = 1.0 / 60.0 / pollsPerTick;
    return host;
}

} // namespace

static void BM_HostCallsPerTickBare(benchmark::State& state) {
    auto host = pollingHost();
    for (auto _ : state) oneTick(*host);
}
BENCHMARK(BM_HostCallsPerTickBare);

// The hand-offs go to a writer that only keeps the last one, as the desktop's queue
// does before its thread takes it.
static void BM_HostCallsPerTickRecorded(benchmark::State& state) {
    Screen screen;
    RecordingHost::Chunk kept;
    const auto inner = pollingHost();
    RecordingHost host(
        inner, screen, [&kept](RecordingHost::Chunk c) { kept = std::move(c); },
        [&inner] { return inner->mouse().where; });
    for (auto _ : state) oneTick(host);
    benchmark::DoNotOptimize(kept.body.size());
}
BENCHMARK(BM_HostCallsPerTickRecorded);
