// AudioTap.h — records the mixed output to a sound file without ever making the audio
// callback wait: the callback pushes its samples into a lock-free ring, and a writer
// thread of the tap's own drains the ring into the file.
//
//   std::unique_ptr<AudioTap> tap = AudioTap::open("take.flac", 48000); // null if it can't
//   tap->push(samples, count);                                          // audio thread
//
// The file type follows the extension: .wav, .flac, .aiff (or .aif), .ogg. Destroying
// the tap writes what is still in the ring and closes the file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class AudioTap {
public:
    // The tap, or null when the extension is not one of the four or the file cannot be
    // opened for writing.
    static std::unique_ptr<AudioTap> open(const std::string& path, int64_t sampleRate);
    // The libsndfile format for a path's extension, or 0 for one we do not record.
    static int formatFor(const std::string& path);

    ~AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // Audio thread only: queues the samples; what does not fit is dropped, never waited for.
    void push(const float* samples, size_t count);
    // How many samples push had to drop since the tap was opened.
    size_t dropped() const { return droppedCount.load(std::memory_order_relaxed); }

private:
    struct File;
    AudioTap(std::unique_ptr<File> file, size_t capacity);
    void writeLoop();
    // Writer thread: moves everything queued into the file; false when there was nothing.
    bool drain();

    std::unique_ptr<File> file;
    std::vector<float> ring;     // capacity is a power of two
    std::atomic<size_t> head{0}; // next sample the audio thread writes (it alone moves head)
    std::atomic<size_t> tail{0}; // next sample the writer reads (it alone moves tail)
    std::atomic<size_t> droppedCount{0};
    std::atomic<bool> stopping{false};
    std::thread writer;
};
