// RenderAllocationTest.cpp — render runs on a real-time audio thread and must never
// allocate; neither may the setters the game calls from its tick tasks.
//
// This file replaces the global allocation functions of the whole test_sound binary.
// The replacements only count calls and hand the work to malloc and free, so the other
// tests linked into the binary behave exactly as before. Every form that the runtime
// could pair with them is replaced too, so that a sanitizer never sees a block freed by
// an allocator other than the one that made it.
#include "game/NoteRates.h"
#include "sound/FTSound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<int64_t> allocationCount{0};

void* countedAllocation(std::size_t size) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* countedAllocationOrThrow(std::size_t size) {
    if (void* block = countedAllocation(size)) return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedAllocationOrThrow(size); }
void* operator new[](std::size_t size) { return countedAllocationOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedAllocation(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// The number of allocations made while running body.
template <typename Body> int64_t allocationsDuring(Body&& body) {
    const int64_t before = allocationCount.load();
    body();
    return allocationCount.load() - before;
}

TEST(RenderAllocation, TheCounterSeesAllocations) {
    EXPECT_GE(allocationsDuring([] { auto block = std::make_unique<std::vector<int>>(10); }), 2);
}

TEST(RenderAllocation, RenderAndTheSettersNeverAllocate) {
    FTSound sound;
    std::vector<float> buffer(4096);
    WaveTable noise{};
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37);

    const int64_t allocations = allocationsDuring([&] {
        sound.setNoise(noise);
        sound.setWave(0, FTSound::Wave::noise);
        sound.setWave(1, FTSound::Wave::plane);
        sound.setWave(2, FTSound::Wave::bonk);
        for (int64_t v = 0; v < 4; ++v) sound.setRate(v, Artwork::noteRate[40 + 4 * v]);
        sound.setVolume(7);
        sound.setDuration(240);
        sound.setPlaying(true);
        for (size_t count : {size_t{0}, size_t{1}, size_t{512}, size_t{4096}}) {
            sound.render(buffer.data(), count, 48000.0);
            sound.render(buffer.data(), count, 44100.0);
        }
        sound.setPlaying(false);
        sound.render(buffer.data(), buffer.size(), 48000.0);
    });
    EXPECT_EQ(allocations, 0);
}

} // namespace
