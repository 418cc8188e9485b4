// Output.h — the files a headless run was asked to write. Each either is written or ends
// the run: one line on standard error naming the file and why, and exit status 1.
//
//   Output::makeDirectory(to);                           // before the run
//   Output::writePicture(screen, to / "3-title.png", 2); // at each capture
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "quickdraw/Screen.h"

namespace Output {

// The run's exit status when it could not write what it was asked to.
inline constexpr int failedStatus = 1;

// Makes the directory and any missing parents; an existing directory is fine.
void makeDirectory(const std::filesystem::path& directory);
// The screen as a PNG at the scale, replacing any file at the path.
void writePicture(const Screen& screen, const std::filesystem::path& path, int64_t scale);
// The bytes as the whole file, replacing any file at the path.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace Output
