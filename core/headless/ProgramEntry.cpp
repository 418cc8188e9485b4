// ProgramEntry.cpp — the command line's two modes.
#include "headless/ProgramEntry.h"

#include "headless/Snapshot.h"

#include <algorithm>

std::optional<SnapshotRequest> snapshotRequest(const std::vector<std::string>& args) {
    // The search skips the program path; the min keeps the start within range when args is empty.
    const auto flag = std::find(args.begin() + std::min<size_t>(1, args.size()), args.end(),
                                std::string("--snapshot"));
    // The argument after the flag is taken whatever it looks like: "--snapshot --2x" gives the
    // directory "--2x" and also scale 2.
    if (flag == args.end() || flag + 1 == args.end()) return std::nullopt;
    // Adding 1 is valid here because a found flag means args is not empty.
    const bool doubled = std::find(args.begin() + 1, args.end(), std::string("--2x")) != args.end();
    return SnapshotRequest{*(flag + 1), doubled ? 2 : 1};
}

int programEntry(const std::vector<std::string>& args,
                 const std::function<int(const std::vector<std::string>&)>& startDesktop) {
    if (const std::optional<SnapshotRequest> request = snapshotRequest(args)) {
        Snapshot::run(request->directory, request->scale);
    }
    return startDesktop(args);
}
