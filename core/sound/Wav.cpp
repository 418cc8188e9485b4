// Wav.cpp — the RIFF WAVE header and the 16-bit sample conversion.
#include "sound/Wav.h"

#include <string_view>

#include "base/Fatal.h"

namespace {

constexpr uint32_t headerSize = 44;
constexpr uint16_t bytesPerSample = 2;

void put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    put16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    put16(bytes, static_cast<uint16_t>(value >> 16));
}

void putTag(std::vector<uint8_t>& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

} // namespace

int16_t wavSample(float sample) {
    if (sample >= 1.0f) return 32000;
    // The product is exact in double, so the truncation sees the true value.
    const double clamped = sample > -1.0f ? sample : -1.0;
    return static_cast<int16_t>(clamped * 32000.0);
}

std::vector<uint8_t> makeWAV(std::span<const float> samples, uint32_t sampleRate) {
    const uint64_t dataSize = uint64_t{bytesPerSample} * samples.size();
    if (dataSize > UINT32_MAX - (headerSize - 8)) ktFatal("makeWAV: too many samples for one file");

    std::vector<uint8_t> bytes;
    bytes.reserve(headerSize + dataSize);
    putTag(bytes, "RIFF");
    put32(bytes, static_cast<uint32_t>(dataSize) + headerSize - 8);
    putTag(bytes, "WAVEfmt ");
    put32(bytes, 16);                          // size of the format chunk
    put16(bytes, 1);                           // integer PCM
    put16(bytes, 1);                           // one channel
    put32(bytes, sampleRate);                  // samples per second
    put32(bytes, sampleRate * bytesPerSample); // bytes per second
    put16(bytes, bytesPerSample);              // bytes per sample frame
    put16(bytes, 16);                          // bits per sample
    putTag(bytes, "data");
    put32(bytes, static_cast<uint32_t>(dataSize));
    for (float sample : samples) put16(bytes, static_cast<uint16_t>(wavSample(sample)));
    return bytes;
}
