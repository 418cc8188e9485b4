// ReplayRotation.cpp — the Replays directory's names, its index and its rotation.
#include "app/ReplayRotation.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <sstream>
#include <system_error>

namespace {

// Keeps a directory of run recordings in order and within bounds: begin() makes a new run's file,
// and counts() marks that run as one to keep. Both take the directory lock, rebuild the list of
// runs from the disk and the index with runs(), change it and pass it to keep(), which deletes the
// surplus and writes the index anew. No list is held in memory between calls, as another process
// may have changed the directory meanwhile.
constexpr const char* countsMark = " game";

// "2026-12-22-063015.ktreplay" or "2026-12-22-063015-2.ktreplay": digits where the date
// and time stand, the dashes between.
bool isRunName(const std::string& name) {
    constexpr std::string_view shape = "dddd-dd-dd-dddddd";
    const std::string_view ext = ReplayRotation::extension;
    // Checked first, so that name[i] stays in range and the subtraction below cannot wrap: 17
    // characters of shape and 9 of extension make 26 at least.
    if (name.size() < shape.size() + ext.size() || !name.ends_with(ext)) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !digit(name[i]) : name[i] != '-') return false;
    const std::string_view rest(name.data() + shape.size(),
                                name.size() - shape.size() - ext.size());
    if (rest.empty()) return true;
    // The size test refuses a lone "-", since all_of over no characters is true; "-2" passes.
    return rest.size() >= 2 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit);
}

// A run holds its own recording for as long as it writes it (holdWhileOpen).
bool beingRecorded(const std::filesystem::path& path) { return heldByAnother(path); }

void removeRecording(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::remove(path, error) && error)
        reportFileFailure(path, "removed", error.message());
}

} // namespace

ReplayRotation::ReplayRotation(std::filesystem::path directory_)
    : directory(std::move(directory_)), lock(directory / ".lock") {}

std::string ReplayRotation::nameFor(std::chrono::system_clock::time_point start) {
    const std::time_t t = std::chrono::system_clock::to_time_t(start);
    const std::tm local = localTime(t);
    char name[64];
    std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S", &local);
    return std::string(name) + extension;
}

std::vector<ReplayRotation::Run> ReplayRotation::runs() const {
    std::set<std::string> present;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (isRunName(utf8Of(entry.path().filename())))
            present.insert(utf8Of(entry.path().filename()));
    std::vector<Run> indexed;
    const FileRead index = readWholeFile(directory / indexName);
    if (index.failure == ReadFailure::unreadable)
        reportFileFailure(directory / indexName, "read", index.reason);
    std::istringstream lines(std::string(index.bytes.begin(), index.bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        const bool counts = line.ends_with(countsMark);
        const std::string name =
            counts ? line.substr(0, line.size() - std::string_view(countsMark).size()) : line;
        // erase() gives 1 only for a file that is there and not yet met, so stale and repeated
        // index lines drop out, and `present` ends up with just the files the index lacks.
        if (present.erase(name) == 1) indexed.push_back(Run{name, counts});
    }
    std::vector<Run> all; // the ones from before the index first, by name
    for (const std::string& name : present) all.push_back(Run{name, true});
    all.insert(all.end(), indexed.begin(), indexed.end());
    return all;
}

void ReplayRotation::keep(std::vector<Run> all) {
    size_t counting = std::count_if(all.begin(), all.end(), [](const Run& r) { return r.counts; });
    std::string text;
    for (const Run& run : all) {
        // With seven counting runs and keptRuns at 5, the two oldest go. One still being recorded
        // stays without lowering the count, so the next oldest goes in its place.
        if (run.counts && counting > keptRuns && !beingRecorded(directory / run.name)) {
            --counting;
            removeRecording(directory / run.name);
            continue;
        }
        text += run.name + (run.counts ? countsMark : "") + "\n";
    }
    std::string whyNot;
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!writeFileAtomically(directory / indexName, bytes, &whyNot))
        reportFileFailure(directory / indexName, "written", whyNot);
}

ReplayRotation::Made ReplayRotation::begin(std::chrono::system_clock::time_point start) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Held until the return, so that listing, naming and indexing are one step to other runs; the
    // directory is made before it because the lock file lies inside.
    const DirectoryLock::Hold hold(lock);
    std::vector<Run> all;
    for (const Run& run : runs()) {
        if (run.counts || beingRecorded(directory / run.name))
            all.push_back(run);
        else
            removeRecording(directory / run.name);
    }
    const std::string name = nameFor(start);
    const std::string stem = name.substr(0, name.size() - std::string_view(extension).size());
    Made made{directory / name};
    NewFile file = createNewFile(made.path);
    for (int n = 2; file.error == std::errc::file_exists; ++n) {
        made.path = directory / (stem + "-" + std::to_string(n) + extension);
        file = createNewFile(made.path);
    }
    if (file.descriptor < 0) {
        reportFileFailure(made.path, "made", file.error.message() + "; this run is not recorded");
        return Made{made.path, -1};
    }
    made.descriptor = file.descriptor;
    // Taken before the directory lock is let go: another run's begin() would otherwise find a run
    // that neither counts nor is held, and remove its file.
    holdWhileOpen(made.descriptor);
    all.push_back(Run{utf8Of(made.path.filename()), false});
    keep(std::move(all));
    return made;
}

void ReplayRotation::counts(const std::filesystem::path& file) {
    const DirectoryLock::Hold hold(lock);
    std::vector<Run> all = runs();
    // The run keeps the place begin() gave it, so age goes by when runs were made, not by when
    // their games started.
    for (Run& run : all)
        if (run.name == utf8Of(file.filename())) run.counts = true;
    keep(std::move(all));
}
