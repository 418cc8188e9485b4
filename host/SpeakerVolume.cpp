// SpeakerVolume.cpp — the speaker volume's default, its stored text and its clamp.
#include "host/SpeakerVolume.h"

#include <algorithm>
#include <charconv>

namespace SpeakerVolume {

int64_t heard(std::optional<int64_t> stored) {
    return stored && *stored >= lowest && *stored <= loudest ? *stored : standard;
}

std::optional<int64_t> parse(std::string_view text) {
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    return value;
}

int64_t toStore(int64_t volume) { return std::clamp(volume, lowest, loudest); }

} // namespace SpeakerVolume
