// ReplayDecodeBench.cpp — what reading the kept ten-minute recording costs: its records
// walked by the decoder (with the heap allocations each record costs), the whole file
// read and checked, and, as the same-run reference, its headless replay.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <variant>
#include <vector>

#include "headless/ReplayRun.h"
#include "replay/Replay.h"
#include "support/AllocationCount.h"

namespace {

constexpr const char* tenMinutesPath = KT_SOURCE_DIR "/tests/replays/ten-minutes.ktreplay";

const Replay::File& tenMinutes() {
    static const Replay::File file = std::get<Replay::File>(Replay::load(tenMinutesPath));
    return file;
}

} // namespace

static void BM_DecodeTenMinutes(benchmark::State& state) {
    const Replay::File& file = tenMinutes();
    int64_t records = 0;
    const int64_t before = allocationsSoFar();
    for (auto _ : state) {
        Replay::Cursor cursor(file.body, file.format);
        Replay::Record r;
        while (cursor.next(r) == Replay::Cursor::Step::record) benchmark::DoNotOptimize(r);
        records += cursor.records();
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["allocs_per_record"] =
        static_cast<double>(allocationsSoFar() - before) / static_cast<double>(records);
}
BENCHMARK(BM_DecodeTenMinutes)->Unit(benchmark::kMillisecond);

static void BM_ReadTenMinutes(benchmark::State& state) {
    std::ifstream in(tenMinutesPath, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    for (auto _ : state) benchmark::DoNotOptimize(Replay::read(bytes).index());
}
BENCHMARK(BM_ReadTenMinutes)->Unit(benchmark::kMillisecond);

static void BM_ReplayTenMinutes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReplayRun::replay(tenMinutes()).ticks);
}
BENCHMARK(BM_ReplayTenMinutes)->Unit(benchmark::kMillisecond);
