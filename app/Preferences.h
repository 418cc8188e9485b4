// Preferences.h — the desktop host's remembered settings ("Zoom", "SpeakerVolume"),
// kept as "Key=value" lines in a small text file beside the score file.
//
//   Preferences prefs(directory / "Preferences");
//   int64_t zoom = prefs.integer("Zoom").value_or(0);
//   prefs.setInteger("Zoom", 2); // written to the file at once, atomically
//
// Both the game thread (the volume) and the user-interface thread (the zoom) use it; one
// lock guards the values and the file, taken alone for one operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class Preferences {
public:
    // Reads the file if there is one; a missing or unreadable file is an empty set.
    explicit Preferences(std::filesystem::path file);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The stored value, or none when the key is absent or its value is not an integer.
    std::optional<int64_t> integer(const std::string& key) const;
    // Stores the value and rewrites the file; a failed write keeps the value for this run.
    void setInteger(const std::string& key, int64_t value);

    // The file's text for a set of values, and the values of a file's text; lines that
    // are not "Key=value" are skipped.
    static std::string format(const std::map<std::string, std::string>& values);
    static std::map<std::string, std::string> parse(const std::string& text);

private:
    mutable std::mutex lock; // guards values and the file
    const std::filesystem::path file;
    std::map<std::string, std::string> values;
};
