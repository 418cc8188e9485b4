// Preferences.h — the desktop host's remembered settings ("Zoom", "SpeakerVolume"),
// kept as "Key=value" lines in a small text file beside the score file.
//
//   Preferences prefs(directory / "Preferences");
//   int64_t zoom = prefs.integer("Zoom").value_or(0);
//   prefs.setInteger("Zoom", 2); // stored at once; the file follows on the writer thread
//   prefs.flush();               // the file now holds every value set before the call
//
// Both the game thread (the volume) and the user-interface thread (the zoom) set values.
// Neither waits for the disk: a writer thread of its own replaces the file atomically,
// several quick changes making one write. Another run of the game may share the file:
// under the data directory's lock the writer reads it again and puts only the values
// this run set over what it holds, and writes only when that changes the file. One lock
// guards the values and the writer's progress, never held while the file is written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "app/Platform.h"

class Preferences {
public:
    // How the file is put on storage; writeFileAtomically unless a test says otherwise.
    using FileWriter = std::function<bool(const std::filesystem::path&, std::span<const uint8_t>)>;

    // Reads the file if there is one; a missing or unreadable file is an empty set. With
    // no file the values are kept for this run only.
    explicit Preferences(std::optional<std::filesystem::path> file, FileWriter write = {});
    // Writes what is still pending, then stops the writer.
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The stored value, or none when the key is absent or its value is not an integer.
    std::optional<int64_t> integer(const std::string& key) const;
    // The stored text, or none when the key is absent.
    std::optional<std::string> text(const std::string& key) const;
    // Stores the value and hands it to the writer; returns without waiting for the file.
    // A failed write keeps the value for this run, after one line on standard error.
    void setInteger(const std::string& key, int64_t value);
    // Waits until the writer has tried to write every value set before the call.
    void flush();

    // The integer a stored text is, none when the whole text is not one.
    static std::optional<int64_t> integerIn(const std::string& text);
    // The file's text for a set of values, and the values of a file's text; lines that
    // are not "Key=value" are skipped.
    static std::string format(const std::map<std::string, std::string>& values);
    static std::map<std::string, std::string> parse(const std::string& text);
    // The file's text with the values set here put in: every line the program does not
    // own (a comment, a setting of a later version) kept, in its place.
    static std::string withValues(const std::string& text,
                                  const std::map<std::string, std::string>& setHere);

private:
    using Values = std::map<std::string, std::string>;
    void writeLoop(); // the writer thread
    // Under the directory's lock: the file's values with `setHere` over them, written
    // when that changes the file; the values the file then holds, none when it could not
    // be read or written.
    std::optional<Values> writeMerged(const Values& setHere);

    const std::optional<std::filesystem::path> file;
    const FileWriter write;
    std::optional<DirectoryLock> directoryLock; // with a file
    mutable std::mutex lock;                    // guards the fields up to stopping
    std::condition_variable changed;
    Values values;
    Values mine;         // what this run set, each key's latest value
    int64_t version = 0; // one more for every change
    int64_t written = 0; // the version the writer last wrote
    bool stopping = false;
    std::thread writer; // last, so that it starts once everything above exists
};
