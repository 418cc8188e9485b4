// Preferences.cpp — reading the settings file, and writing it on a thread of its own,
// merged with what another run wrote.
#include "app/Preferences.h"

#include <charconv>
#include <sstream>
#include <system_error>
#include <utility>

namespace {
// Puts the bytes on storage, or says why not.
bool writeOrReport(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::string whyNot;
    if (writeFileAtomically(path, bytes, &whyNot)) return true;
    reportFileFailure(path, "written", whyNot);
    return false;
}

// The values in the file, none when it is missing; an unreadable file is said and read
// as no values.
std::map<std::string, std::string> valuesIn(const std::filesystem::path& file) {
    const FileRead read = readWholeFile(file);
    if (read.failure == ReadFailure::unreadable) reportFileFailure(file, "read", read.reason);
    if (read.failure) return {};
    return Preferences::parse(std::string(read.bytes.begin(), read.bytes.end()));
}
} // namespace

Preferences::Preferences(std::optional<std::filesystem::path> file_, FileWriter write_)
    : file(std::move(file_)), write(write_ ? std::move(write_) : FileWriter(writeOrReport)) {
    if (file) {
        directoryLock.emplace(file->parent_path() / ".lock");
        values = valuesIn(*file);
    }
    writer = std::thread(&Preferences::writeLoop, this);
}

Preferences::~Preferences() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    changed.notify_all();
    writer.join();
}

std::optional<std::string> Preferences::text(const std::string& key) const {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<int64_t> Preferences::integer(const std::string& key) const {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return integerIn(found->second);
}

std::optional<int64_t> Preferences::integerIn(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Preferences::setInteger(const std::string& key, int64_t value) {
    {
        std::lock_guard<std::mutex> guard(lock);
        const std::string text = std::to_string(value);
        const auto found = values.find(key);
        if (found != values.end() && found->second == text) return; // no change, no write
        values[key] = text;
        mine[key] = values[key];
        ++version;
    }
    changed.notify_all();
}

void Preferences::flush() {
    std::unique_lock<std::mutex> guard(lock);
    const int64_t wanted = version;
    changed.wait(guard, [&] { return written >= wanted; });
}

// Takes what this run set under the lock and writes it without it, until stopped with
// nothing left to write. Once written, a value is the file's: another run may change it
// and a later write of this run keeps that. The file's other values show here too.
void Preferences::writeLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [&] { return stopping || written < version; });
        if (written == version) return; // stopping, and all written
        const int64_t taking = version;
        const Values setHere = mine;
        guard.unlock();
        const std::optional<Values> held = file ? writeMerged(setHere) : std::nullopt;
        guard.lock();
        if (held) {
            for (const auto& [key, value] : setHere)
                if (mine[key] == value) mine.erase(key);
            values = *held;
            for (const auto& [key, value] : mine) values[key] = value;
        }
        written = taking;
        changed.notify_all();
    }
}

std::optional<Preferences::Values> Preferences::writeMerged(const Values& setHere) {
    std::error_code ignored;
    std::filesystem::create_directories(file->parent_path(), ignored);
    const DirectoryLock::Hold hold(*directoryLock);
    const FileRead read = readWholeFile(*file);
    if (read.failure == ReadFailure::unreadable) {
        reportFileFailure(*file, "written", "it cannot be read: " + read.reason);
        return std::nullopt;
    }
    const std::string before(read.bytes.begin(), read.bytes.end());
    const std::string text = withValues(before, setHere);
    const Values merged = parse(text);
    if (!read.failure && before == text) return merged; // nothing changes: not written
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!write(*file, bytes)) return std::nullopt;
    return merged;
}

std::string Preferences::format(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    return text;
}

// Line by line: a line of a key set here gets the new value (a later line of the same key,
// which parse would read over it, goes), every other line stays as it was, in its place,
// and the keys the file did not have come last.
std::string Preferences::withValues(const std::string& text, const Values& setHere) {
    std::string out;
    std::map<std::string, bool> done;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? "" : line.substr(0, equals);
        const auto set = setHere.find(key);
        if (key.empty() || set == setHere.end()) {
            out += line + (lines.eof() ? "" : "\n");
            continue;
        }
        if (!std::exchange(done[key], true)) out += key + "=" + set->second + "\n";
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    for (const auto& [key, value] : setHere)
        if (!done[key]) out += key + "=" + value + "\n";
    return out;
}

std::map<std::string, std::string> Preferences::parse(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && line.back() == '\r') line.pop_back(); // CR LF, CR CR LF...
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}
