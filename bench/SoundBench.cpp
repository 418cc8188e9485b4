// SoundBench.cpp — the synthesizer's render loop with all four voices sounding, at the
// buffer sizes an audio device asks for. x_realtime is seconds of sound made per second
// of processor time; the real-time audio thread needs it far above 1.
#include "game/NoteRates.h"
#include "sound/FTSound.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double outputRate = 48000.0;

void setAllFourVoices(FTSound& sound) {
    WaveTable noise{};
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 151 + 7);
    sound.setNoise(noise);
    sound.setWave(0, FTSound::Wave::triangle);
    sound.setWave(1, FTSound::Wave::plane);
    sound.setWave(2, FTSound::Wave::bonk);
    sound.setWave(3, FTSound::Wave::noise);
    sound.setRate(0, Artwork::noteRate[40]);
    sound.setRate(1, Artwork::noteRate[52]);
    sound.setRate(2, Artwork::noteRate[64]);
    sound.setRate(3, 6553);
    sound.setVolume(7);
    sound.setPlaying(true);
}

void BM_FTSoundRender(benchmark::State& state) {
    FTSound sound;
    setAllFourVoices(sound);
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<float> buffer(count);
    for (auto _ : state) {
        sound.render(buffer.data(), count, outputRate);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.SetItemsProcessed(static_cast<int64_t>(samples));
    state.counters["x_realtime"] =
        benchmark::Counter(samples / outputRate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FTSoundRender)->Arg(512)->Arg(4096);

} // namespace
