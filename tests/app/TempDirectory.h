// TempDirectory.h — a fresh directory for one test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Gives a running test a directory of its own under the system's temporary path, with static
// helpers to list, read and write files. The constructor names it after the current test plus a
// random number, so it must run inside a test: gtest has no current test info outside one. The
// destructor deletes the tree, so files and handles must be done with before the object goes.
struct TempDirectory {
    std::filesystem::path path;

    TempDirectory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("kt-app-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" +
                std::to_string(std::random_device{}()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }

    std::vector<std::string> names() const { return names(path); }
    static std::vector<std::string> names(const std::filesystem::path& directory) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            out.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so sorting lets tests compare against a fixed
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
};
