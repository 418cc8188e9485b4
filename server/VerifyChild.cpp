// VerifyChild.cpp — one recording in, one verdict out, nothing else.
#include "server/VerifyChild.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <variant>

#include "game/FinishedGames.h"
#include "game/Game.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"
#include "server/Sandbox.h"
#include "server/Verdict.h"

namespace VerifyChild {

namespace {

// Standard input to its end, or one byte past the most a recording may have.
std::vector<uint8_t> readInput() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    while (bytes.size() <= static_cast<size_t>(maxBytes)) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// Straight to the pipe: the C library's streams would ask what the output is (an ioctl,
// which the filter does not allow).
[[noreturn]] void finish(const Verdict& verdict) {
    const std::string text = verdict.lines();
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::write(1, text.data() + sent, text.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    _exit(0);
}

// Whether the file may be replayed at all: readable and made by this very program. Its
// records are checked as they replay, and its length as it goes.
std::variant<Replay::File, Verdict> admit(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<size_t>(maxBytes))
        return Verdict::refused("damaged", "larger than 1 MiB");
    auto read = Replay::read(bytes);
    if (auto* error = std::get_if<std::string>(&read)) return Verdict::refused("damaged", *error);
    Replay::File file = std::move(std::get<Replay::File>(read));
    // The reader plays the good blocks before a damaged one; a proof needs every block.
    if (!file.damage.empty()) return Verdict::refused("damaged", file.damage);
    if (auto note = Replay::versionNote(file.facts)) return Verdict::refused("version", *note);
    return file;
}

// The run's start as the header tells it and the first clock reading, bit for bit: two
// runs never share both, and every recording of one run (a longer one sent later) does.
std::optional<std::string> runOf(const Replay::File& file) {
    Replay::Cursor cursor(file.body, file.format);
    Replay::Record first;
    if (cursor.next(first) != Replay::Cursor::Step::record) return std::nullopt;
    const double origin = first.seconds; // the cursor checked that the clock comes first
    char text[48];
    std::snprintf(text, sizeof text, "%lld-%016llx", static_cast<long long>(file.facts.startedAt),
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(origin)));
    return text;
}

} // namespace

void run() {
    const std::vector<uint8_t> bytes = readInput();
    if (!Sandbox::confine()) finish(Verdict::refused("limits", "no system-call filter"));
    auto admitted = admit(bytes);
    if (auto* refused = std::get_if<Verdict>(&admitted)) finish(*refused);

    const std::optional<std::string> run = runOf(std::get<Replay::File>(admitted));
    if (!run) finish(Verdict::refused("damaged", "it does not begin with the clock"));
    const std::string runKey = *run;
    // Everything lives until the process ends inside the game.
    auto* watch = new FinishedGames;
    auto* screen = new Screen;
    Game* game = nullptr;
    ReplayHost* replay = nullptr;
    ReplayHost::Hooks hooks;
    hooks.onClock = [&game, &replay, watch](double) {
        if (replay->tick() > maxRecordingSeconds * Replay::ticksPerSecond)
            finish(Verdict::refused("too long", "the recording runs over 24 hours"));
        if (game == nullptr) return; // the toolbox reads the clock while it is built
        watch->look(game->standing(), replay->tick());
        if (watch->playing(replay->tick()) > maxGameSeconds * Replay::ticksPerSecond)
            finish(Verdict::refused("too long", "a game runs over 6 hours"));
    };
    hooks.onEnd = [&game, &replay, watch, runKey](const ReplayHost::Ending& ending) {
        if (ending.status == ReplayHost::Ending::Status::desync)
            finish(Verdict::refused("desync", ending.describe()));
        // The reader plays the good blocks before a damaged one; a proof needs every record.
        if (!ending.damage.empty()) finish(Verdict::refused("damaged", ending.damage));
        if (game != nullptr) watch->look(game->standing(), replay->tick());
        Verdict verdict;
        verdict.run = runKey;
        verdict.games = watch->games();
        verdict.ticks = replay->tick();
        finish(verdict);
    };
    auto host = std::make_shared<ReplayHost>(std::move(std::get<Replay::File>(admitted)), *screen,
                                             std::move(hooks));
    replay = host.get();
    auto* toolbox = new Toolbox(host, *screen);
    game = new Game(*toolbox);
    game->run();
    finish(Verdict::refused("limits", "the game returned")); // it never does
}

} // namespace VerifyChild
