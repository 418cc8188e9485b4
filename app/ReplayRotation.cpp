// ReplayRotation.cpp — the Replays directory's names, its index and its rotation.
#include "app/ReplayRotation.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <sstream>
#include <system_error>

namespace {

constexpr const char* gameMark = " game";
constexpr const char* noneMark = " none";

// "2026-12-22-063015.ktreplay" or "2026-12-22-063015-2.ktreplay": digits where the date
// and time stand, the dashes between.
bool isRunName(const std::string& name) {
    constexpr std::string_view shape = "dddd-dd-dd-dddddd";
    const std::string_view ext = ReplayRotation::extension;
    if (name.size() < shape.size() + ext.size() || !name.ends_with(ext)) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !digit(name[i]) : name[i] != '-') return false;
    const std::string_view rest(name.data() + shape.size(),
                                name.size() - shape.size() - ext.size());
    if (rest.empty()) return true;
    return rest.size() >= 2 && rest[0] == '-' && std::all_of(rest.begin() + 1, rest.end(), digit);
}

// A run holds its own recording for as long as it writes it (holdWhileOpen).
bool beingRecorded(const std::filesystem::path& path) { return heldByAnother(path); }

void removeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::remove(path, error) && error)
        reportFileFailure(path, "removed", error.message());
}

// The recording and its answer's marker, which must not outlive it.
void removeRecording(const std::filesystem::path& path) {
    removeFile(path);
    removeFile(path.string() + ReplayRotation::sentMark);
}

} // namespace

ReplayRotation::ReplayRotation(std::filesystem::path directory_, bool sending_)
    : directory(std::move(directory_)), sending(sending_), lock(directory / ".lock", lockPatience) {
}

std::string ReplayRotation::nameFor(std::chrono::system_clock::time_point start) {
    const std::time_t t = std::chrono::system_clock::to_time_t(start);
    const std::tm local = localTime(t);
    char name[64];
    std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S", &local);
    return std::string(name) + extension;
}

// A recording is a regular file with a run's name; anything else there is not ours.
ReplayRotation::Listing ReplayRotation::runs() const {
    std::set<std::string> present;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::error_code ignored;
        const std::string name = utf8Of(entry.path().filename());
        if (isRunName(name) &&
            entry.symlink_status(ignored).type() == std::filesystem::file_type::regular)
            present.insert(name);
    }
    Listing listing;
    const FileRead index = readWholeFile(directory / indexName);
    if (index.failure == ReadFailure::unreadable) {
        reportFileFailure(directory / indexName, "read",
                          index.reason + "; no recording is removed");
        listing.doubtful = true;
    }
    std::vector<Run> indexed;
    std::istringstream lines(std::string(index.bytes.begin(), index.bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        Run run{line, Mark::unknown};
        for (const auto& [text, mark] :
             {std::pair{gameMark, Mark::game}, std::pair{noneMark, Mark::none}})
            if (line.ends_with(text))
                run = Run{line.substr(0, line.size() - std::string_view(text).size()), mark};
        if (present.erase(run.name) == 1) indexed.push_back(run);
    }
    for (const std::string& name : present)
        listing.runs.push_back(Run{name, Mark::game}); // from before the index
    listing.runs.insert(listing.runs.end(), indexed.begin(), indexed.end());
    return listing;
}

bool ReplayRotation::counting(const Run& run) const {
    if (run.mark != Mark::unknown) return run.mark == Mark::game;
    return !beingRecorded(directory / run.name); // marked neither way and gone: in doubt
}

bool ReplayRotation::sent(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(directory / (name + sentMark), ignored);
}

// From the newest: the five counting runs kept, then (when runs are sent) the 50 newest
// counting ones that still wait for their answer; the older counting ones go, and, with
// `ending`, the ones that ended without a game and run no more.
void ReplayRotation::keep(const Listing& listing, bool ending) {
    std::vector<bool> removed(listing.runs.size(), false);
    size_t games = 0, unsent = 0;
    for (size_t k = listing.runs.size(); k-- > 0;) {
        const Run& run = listing.runs[k];
        if (run.mark == Mark::none) {
            removed[k] = ending && !beingRecorded(directory / run.name);
        } else if (counting(run) && ++games > keptRuns) {
            const bool waits = sending && !sent(run.name) && ++unsent <= keptUnsent;
            removed[k] = !waits && !beingRecorded(directory / run.name);
        }
    }
    std::string text;
    for (size_t k = 0; k < listing.runs.size(); ++k) {
        const Run& run = listing.runs[k];
        if (removed[k] && !listing.doubtful) {
            removeRecording(directory / run.name);
            continue;
        }
        text += run.name +
                (run.mark == Mark::game   ? gameMark
                 : run.mark == Mark::none ? noneMark
                                          : "") +
                "\n";
    }
    std::string whyNot;
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!writeFileAtomically(directory / indexName, bytes, &whyNot))
        reportFileFailure(directory / indexName, "written", whyNot);
}

// Markers whose recording is gone (removed by a version before this rule, or by hand).
void ReplayRotation::removeOrphanMarkers() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (!name.ends_with(sentMark) ||
            entry.symlink_status(ignored).type() != std::filesystem::file_type::regular)
            continue;
        const std::string recording =
            name.substr(0, name.size() - std::string_view(sentMark).size());
        if (isRunName(recording) && !std::filesystem::exists(directory / recording, ignored))
            removeFile(entry.path());
    }
}

ReplayRotation::Made ReplayRotation::begin(std::chrono::system_clock::time_point start) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const DirectoryLock::Hold hold(lock);
    removeStaleTemporaries(directory); // an index write killed midway
    Listing listing = runs();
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
        keep(listing, true);
        removeOrphanMarkers();
        return Made{made.path, -1};
    }
    made.descriptor = file.descriptor;
    holdWhileOpen(made.descriptor);
    listing.runs.push_back(Run{utf8Of(made.path.filename()), Mark::unknown});
    keep(listing, true);
    removeOrphanMarkers();
    return made;
}

void ReplayRotation::counts(const std::filesystem::path& file) { mark(file, Mark::game); }

void ReplayRotation::ended(const std::filesystem::path& file) { mark(file, Mark::none); }

void ReplayRotation::mark(const std::filesystem::path& file, Mark mark) {
    const DirectoryLock::Hold hold(lock);
    Listing listing = runs();
    for (Run& run : listing.runs)
        if (run.name == utf8Of(file.filename()) && run.mark == Mark::unknown) run.mark = mark;
    keep(listing, false);
}
