// Preferences.cpp — reading and writing the settings file.
#include "Preferences.h"

#include <charconv>
#include <sstream>
#include <system_error>

#include "Platform.h"

Preferences::Preferences(std::filesystem::path file_) : file(std::move(file_)) {
    const FileRead read = readWholeFile(file);
    if (read.failure) return;
    values = parse(std::string(read.bytes.begin(), read.bytes.end()));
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
    std::lock_guard<std::mutex> guard(lock);
    values[key] = std::to_string(value);
    const std::string text = format(values);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    writeFileAtomically(file,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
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
