// ProgramEntry.h — chooses the mode from the command line: "--snapshot DIR" (with
// "--2x" anywhere) runs the snapshot runner headless; anything else starts the desktop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SnapshotRequest {
    std::string directory;
    int scale = 1;
    bool operator==(const SnapshotRequest&) const = default;
};

// The snapshot request the arguments (program path first) make, if any: the first
// "--snapshot" followed by an argument.
std::optional<SnapshotRequest> snapshotRequest(const std::vector<std::string>& args);

// Runs the chosen mode and returns the process's exit status.
int programEntry(const std::vector<std::string>& args,
                 const std::function<int(const std::vector<std::string>&)>& startDesktop);
