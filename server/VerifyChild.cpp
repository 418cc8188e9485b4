// VerifyChild.cpp — one recording in, one verdict out, nothing else.
#include "server/VerifyChild.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <span>
#include <variant>

#include "game/FinishedGames.h"
#include "game/Game.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"
#include "replay/Wire.h"
#include "server/GameKey.h"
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

// The unpacked bytes the blocks' framing announces, read before anything is inflated
// (a framing that does not read ends the count: the reader then says why).
uint64_t announcedBytes(const std::vector<uint8_t>& bytes) {
    Wire::Reader in(bytes);
    uint16_t version = 0;
    uint16_t facts = 0;
    uint64_t skipped = 0;
    if (!in.little(skipped) || !in.little(version) || !in.little(facts)) return 0;
    std::span<const uint8_t> passed;
    if (!in.bytes(size_t{facts} + 4, passed)) return 0; // the facts and the header's CRC
    uint64_t total = 0;
    for (;;) {
        uint64_t unpacked = 0;
        uint64_t packed = 0;
        uint32_t length = 0;
        if (version == 1) {
            if (!in.little(length)) return total;
            unpacked = length;
            if (!in.little(length)) return total;
            packed = length;
        } else if (!in.varint(unpacked) || !in.varint(packed)) {
            return total;
        }
        total += unpacked;
        if (!in.bytes(std::min<uint64_t>(4 + packed, in.left()), passed)) return total;
    }
}

// Whether the blocks announce more unpacked bytes than real play packs into a file.
std::optional<Verdict> tooCostly(const std::vector<uint8_t>& bytes) {
    if (announcedBytes(bytes) > unpackedAllowance + maxUnpackedPerPackedByte * bytes.size())
        return Verdict::refused("too costly", "it unpacks to more than real play does");
    return std::nullopt;
}

// Whether the records held more bytes for each recorded second than play makes.
std::optional<Verdict> perSecond(uint64_t unpacked, int64_t ticks) {
    if (static_cast<double>(unpacked) > unpackedAllowance + maxUnpackedPerSecond *
                                                                static_cast<double>(ticks) /
                                                                Replay::ticksPerSecond)
        return Verdict::refused("too costly", "it holds more bytes a second than real play");
    return std::nullopt;
}

// Whether the file may be replayed at all: readable, made by this very program, and
// not unpacking to more than play does. Its records are checked as they replay, and its
// length as it goes.
std::variant<Replay::File, Verdict> admit(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<size_t>(maxBytes))
        return Verdict::refused("damaged", "larger than 1 MiB");
    if (auto costly = tooCostly(bytes)) return *costly;
    auto read = Replay::read(bytes);
    if (auto* error = std::get_if<std::string>(&read)) return Verdict::refused("damaged", *error);
    Replay::File file = std::move(std::get<Replay::File>(read));
    // The reader plays the good blocks before a damaged one; a proof needs every block.
    if (!file.damage.empty()) return Verdict::refused("damaged", file.damage);
    if (auto note = Replay::versionNote(file.facts)) return Verdict::refused("version", *note);
    return file;
}

} // namespace

void run() {
    const std::vector<uint8_t> bytes = readInput();
    GameKeyHost::prepare(); // the digest's library sets itself up before the walls go up
    if (!Sandbox::confine()) finish(Verdict::refused("limits", "no system-call filter"));
    auto admitted = admit(bytes);
    if (auto* refused = std::get_if<Verdict>(&admitted)) finish(*refused);

    // Everything lives until the process ends inside the game.
    auto* watch = new FinishedGames;
    auto* screen = new Screen;
    Game* game = nullptr;
    ReplayHost* replay = nullptr;
    GameKeyHost* keys = nullptr;
    auto* verdict = new Verdict;
    // Each game's key is taken when it ends, while its ticks are still noted.
    const auto look = [&game, &replay, &keys, watch, verdict] {
        watch->look(game->standing(), replay->tick());
        while (verdict->keys.size() < watch->games().size()) {
            const auto& g = watch->games()[verdict->keys.size()];
            verdict->keys.push_back(keys->key(g.startTick, g.endTick));
        }
    };
    ReplayHost::Hooks hooks;
    hooks.onClock = [&game, &replay, &keys, watch, look](double) {
        if (keys->callsThisTick() > maxCallsPerTick)
            finish(Verdict::refused("too costly", "more calls in one tick than a host makes"));
        if (replay->tick() > maxRecordingSeconds * Replay::ticksPerSecond)
            finish(Verdict::refused("too long", "the recording runs over 24 hours"));
        if (game == nullptr) return; // the toolbox reads the clock while it is built
        look();
        if (watch->playing(replay->tick()) > maxGameSeconds * Replay::ticksPerSecond)
            finish(Verdict::refused("too long", "a game runs over 6 hours"));
    };
    const uint64_t unpacked = std::get<Replay::File>(admitted).body.size();
    hooks.onEnd = [&game, &replay, watch, verdict, look,
                   unpacked](const ReplayHost::Ending& ending) {
        if (ending.status == ReplayHost::Ending::Status::desync)
            finish(Verdict::refused("desync", ending.describe()));
        // The reader plays the good blocks before a damaged one; a proof needs every record.
        if (!ending.damage.empty()) finish(Verdict::refused("damaged", ending.damage));
        if (game != nullptr) look();
        if (auto costly = perSecond(unpacked, replay->tick())) finish(*costly);
        verdict->games = watch->games();
        verdict->ticks = replay->tick();
        finish(*verdict);
    };
    auto host = std::make_shared<ReplayHost>(std::move(std::get<Replay::File>(admitted)), *screen,
                                             std::move(hooks));
    replay = host.get();
    // Notes for the longest game a recording may hold.
    auto noting = std::make_shared<GameKeyHost>(host, maxGameSeconds * Replay::ticksPerSecond + 2);
    keys = noting.get();
    auto* toolbox = new Toolbox(noting, *screen);
    noting->watch(*toolbox);
    game = new Game(*toolbox);
    game->run();
    finish(Verdict::refused("limits", "the game returned")); // it never does
}

} // namespace VerifyChild
