// WholeFile.h — a file's bytes, all of them, for tests that compare what a program wrote
// (empty when the file cannot be read: the comparison then says so).
//
//   EXPECT_EQ(wholeFile(dir.path / "KTscores"), "kept");
//   const std::vector<uint8_t> recording = wholeFileBytes(path);
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string wholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> wholeFileBytes(const std::filesystem::path& file) {
    const std::string bytes = wholeFile(file);
    return {bytes.begin(), bytes.end()};
}
