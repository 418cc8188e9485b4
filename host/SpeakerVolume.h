// SpeakerVolume.h — the speaker volume as every interactive host keeps it: under the name
// "SpeakerVolume", as the text of a whole number. What is stored is given to the game
// when it is one of 0-7; nothing stored, a text that is no whole number, or a number
// outside 0-7 (1000 would play 140 times louder than full scale) gives 5. The game's own
// settings are clamped to 0-7 before they are stored.
//
//   preferences.setInteger(SpeakerVolume::name, SpeakerVolume::toStore(volume));
//   return SpeakerVolume::heard(preferences.integer(SpeakerVolume::name));
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace SpeakerVolume {

inline constexpr const char* name = "SpeakerVolume";
inline constexpr int64_t standard = 5;
inline constexpr int64_t lowest = 0;
inline constexpr int64_t loudest = 7;

// The volume the game hears for what is stored.
int64_t heard(std::optional<int64_t> stored);
// A stored text's whole number: all of the text, or none.
std::optional<int64_t> parse(std::string_view text);
// What is stored when the game sets `volume`.
int64_t toStore(int64_t volume);

} // namespace SpeakerVolume
