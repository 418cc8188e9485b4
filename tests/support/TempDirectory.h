// TempDirectory.h — a fresh directory for one test, removed with everything in it; its
// name says which test made it, and mkdtemp makes it unique among tests run side by side.
//
//   TempDirectory dir;
//   TempDirectory::write(dir.path / "KTscores", "kept");
//   EXPECT_EQ(dir.names(), std::vector<std::string>{"KTscores"});
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TempDirectory {
    std::filesystem::path path;

    TempDirectory() {
        std::string name =
            (std::filesystem::temp_directory_path() / ("kt-" + testName() + "-XXXXXX")).string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::filesystem::filesystem_error(
                "mkdtemp", name, std::error_code(errno, std::generic_category()));
        path = name;
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::vector<std::string> names() const { return names(path); }
    static std::vector<std::string> names(const std::filesystem::path& directory) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    // The running test's suite and name, or "test" outside one.
    static std::string testName() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr) return "test";
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-'); // parameterised tests' names
        return name;
    }
};
