// ToolboxBench.cpp — one pass of the vertical-blank queue with the game's six tasks.
#include <benchmark/benchmark.h>

#include <array>

#include "headless/ScriptedGame.h"

static void BM_ServiceSixTasks(benchmark::State& state) {
    ScriptedToolbox<> machine;
    ScriptHost& host = *machine.host;
    Toolbox& tb = machine.tb;
    std::array<VBLTask, 6> tasks;
    int64_t runs = 0;
    for (VBLTask& task : tasks) {
        task.vblCount = 1;
        task.vblAddr = [&task, &runs] {
            ++runs;
            task.vblCount = 1;
        };
        tb.vInstall(task);
    }
    host.idleStep = 1.0 / 60.0; // one tick per idle: each iteration is one pass
    for (auto _ : state) {
        host.idle();
        tb.service();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceSixTasks);
