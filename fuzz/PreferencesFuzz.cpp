// PreferencesFuzz.cpp — the settings file on any bytes: its lines parse without a throw,
// what is written back parses to the same values, every stored integer reads as one
// only when its whole text is one, and the volume the host takes from it is one of 0-7.
#include <charconv>
#include <cstdint>
#include <string>

#include "Check.h"
#include "app/Preferences.h"
#include "host/SpeakerVolume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto values = Preferences::parse(text);
    fuzzCheck(Preferences::parse(Preferences::format(values)) == values,
              "the written file reads back the same");
    for (const auto& [key, value] : values) {
        fuzzCheck(!key.empty() && key.find('=') == std::string::npos &&
                      key.find('\n') == std::string::npos,
                  "a key is one name");
        const std::optional<int64_t> number = Preferences::integerIn(value);
        int64_t parsed = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), parsed);
        const bool whole = error == std::errc() && end == value.data() + value.size();
        fuzzCheck(number.has_value() == whole && (!whole || *number == parsed),
                  "an integer is read only from a whole integer text");
        const int64_t volume = SpeakerVolume::heard(number);
        fuzzCheck(volume >= 0 && volume <= 7, "the volume is one of 0-7");
    }
    return 0;
}
