// AudioTap.cpp — the ring between the audio thread and the file writer, and libsndfile.
// A build without libsndfile (KT_SOUND_RECORDING off) opens no tap and says so.
#include "app/AudioTap.h"

#ifdef KT_SOUND_RECORDING
#include <sndfile.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {
// About five seconds at 48 kHz: the writer wakes every 20 ms, so the ring never fills
// unless the disk stalls for seconds.
constexpr size_t ringCapacity = size_t{1} << 18;
constexpr auto writerPause = std::chrono::milliseconds(20);

} // namespace

#ifdef KT_SOUND_RECORDING

namespace {
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}
} // namespace

// The one line of a tap that failed, and the recording's end.
void refuse(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "kiv-tesmarok: KT_TAP: %s: %s; no sound is recorded\n", path.c_str(),
                 why.c_str());
}

struct AudioTap::File {
    SNDFILE* handle = nullptr;
    std::string path;
    bool failed = false; // a write failed: said once, and no more written
    ~File() {
        if (handle != nullptr) sf_close(handle);
    }
    void write(const float* samples, size_t count) {
        if (failed || count == 0) return;
        if (sf_writef_float(handle, samples, static_cast<sf_count_t>(count)) ==
            static_cast<sf_count_t>(count))
            return;
        failed = true;
        std::fprintf(stderr,
                     "kiv-tesmarok: KT_TAP: %s: cannot be written: %s; the sound "
                     "recording stops here\n",
                     path.c_str(), sf_strerror(handle));
    }
};

int AudioTap::formatFor(const std::string& path) {
    const std::string extension = lowercase(std::filesystem::path(path).extension().string());
    if (extension == ".wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (extension == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (extension == ".aiff" || extension == ".aif") return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (extension == ".ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

std::unique_ptr<AudioTap> AudioTap::open(const std::string& path, int64_t sampleRate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    info.format = formatFor(path);
    if (info.format == 0 || !sf_format_check(&info)) {
        refuse(path, "not a .wav, .flac, .aiff or .ogg file");
        return nullptr;
    }
    auto file = std::make_unique<File>();
    file->path = path;
    file->handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file->handle == nullptr) {
        refuse(path, sf_strerror(nullptr));
        return nullptr;
    }
    // Float samples beyond ±1 are clipped, not wrapped, when written as integers.
    sf_command(file->handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::unique_ptr<AudioTap>(new AudioTap(std::move(file), ringCapacity));
}

#else

struct AudioTap::File {
    void write(const float*, size_t) {}
};

int AudioTap::formatFor(const std::string&) { return 0; }

std::unique_ptr<AudioTap> AudioTap::open(const std::string&, int64_t) {
    std::fprintf(stderr, "kiv-tesmarok: KT_TAP: this build cannot record sound (it was made "
                         "without libsndfile)\n");
    return nullptr;
}

#endif

AudioTap::AudioTap(std::unique_ptr<File> file_, size_t capacity)
    : file(std::move(file_)), ring(capacity), writer([this] { writeLoop(); }) {}

AudioTap::~AudioTap() {
    stopping.store(true, std::memory_order_release);
    writer.join();
}

void AudioTap::push(const float* samples, size_t count) {
    const size_t h = head.load(std::memory_order_relaxed);
    const size_t free = ring.size() - (h - tail.load(std::memory_order_acquire));
    const size_t taken = std::min(count, free);
    for (size_t i = 0; i < taken; ++i) ring[(h + i) & (ring.size() - 1)] = samples[i];
    head.store(h + taken, std::memory_order_release);
    if (taken < count) droppedCount.fetch_add(count - taken, std::memory_order_relaxed);
}

bool AudioTap::drain() {
    const size_t t = tail.load(std::memory_order_relaxed);
    const size_t h = head.load(std::memory_order_acquire);
    if (h == t) return false;
    // Two pieces at most: up to the end of the ring, then from its start.
    const size_t mask = ring.size() - 1;
    const size_t first = std::min(h - t, ring.size() - (t & mask));
    file->write(ring.data() + (t & mask), first);
    file->write(ring.data(), h - t - first);
    tail.store(h, std::memory_order_release);
    return true;
}

void AudioTap::writeLoop() {
    while (!stopping.load(std::memory_order_acquire))
        if (!drain()) std::this_thread::sleep_for(writerPause);
    drain();
}
