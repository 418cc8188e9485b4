// Preferences.cpp — reading the settings file, and writing it on a thread of its own.
#include "Preferences.h"

#include <charconv>
#include <sstream>
#include <system_error>

#include "Platform.h"

Preferences::Preferences(std::filesystem::path file_, FileWriter write_)
    : file(std::move(file_)), write(write_ ? std::move(write_) : FileWriter(writeFileAtomically)) {
    const FileRead read = readWholeFile(file);
    if (!read.failure) values = parse(std::string(read.bytes.begin(), read.bytes.end()));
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
    const std::string& text = found->second;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Preferences::setInteger(const std::string& key, int64_t value) {
    {
        std::lock_guard<std::mutex> guard(lock);
        values[key] = std::to_string(value);
        ++version;
    }
    changed.notify_all();
}

void Preferences::flush() {
    std::unique_lock<std::mutex> guard(lock);
    const int64_t wanted = version;
    changed.wait(guard, [&] { return written >= wanted; });
}

// Takes the latest values under the lock and writes them without it, until stopped with
// nothing left to write.
void Preferences::writeLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [&] { return stopping || written < version; });
        if (written == version) return; // stopping, and all written
        const int64_t taking = version;
        const std::string text = format(values);
        guard.unlock();
        writeText(text);
        guard.lock();
        written = taking;
        changed.notify_all();
    }
}

void Preferences::writeText(const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    write(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Preferences::format(const std::map<std::string, std::string>& values) {
    std::string text;
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    return text;
}

std::map<std::string, std::string> Preferences::parse(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}
