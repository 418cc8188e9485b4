// ServerWorld.h — what the server's tests share: the stores to
// test (SQLite always; PostgreSQL when KT_TEST_POSTGRES names a database, as
// tests/server_e2e.sh arranges), the kept recordings, and small claims.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pqxx/pqxx>
#include <string>
#include <variant>
#include <vector>

#include "replay/Replay.h"
#include "server/Store.h"
#include "support/RecordWalk.h"
#include "support/TempDirectory.h"
#include "support/WholeFile.h"

namespace fs = std::filesystem;

inline const char* postgresAddress() { return std::getenv("KT_TEST_POSTGRES"); }

// "sqlite" or "postgresql": a new, empty store of that kind, or nothing when the test
// has no PostgreSQL to talk to (the test is then skipped).
inline std::unique_ptr<Store> emptyStore(const std::string& kind, const TempDirectory& dir) {
    if (kind == "sqlite") return openStore("sqlite", dir.path);
    const char* address = postgresAddress();
    if (address == nullptr) return nullptr;
    {
        pqxx::connection c(address);
        pqxx::work t(c);
        t.exec("DROP TABLE IF EXISTS entries, proofs, replays, submissions");
        t.commit();
    }
    return openStore(address, dir.path);
}

// Where a recording's blocks begin: after its header and the header's checksum.
inline size_t blocksStart(const std::vector<uint8_t>& file) {
    return 12 + (size_t{file[10]} | size_t{file[11]} << 8) + 4;
}

inline std::vector<uint8_t> keptRecording(const std::string& name) {
    return wholeFileBytes(fs::path(KT_SOURCE_DIR) / "tests/replays" / (name + ".ktreplay"));
}

// The recording's header and the first `share` of its blocks: the file a run killed
// then would have left.
inline std::vector<uint8_t> firstBlocks(const std::vector<uint8_t>& file, double share) {
    const auto u32 = [&](size_t at) {
        return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
               uint32_t{file[at + 3]} << 24;
    };
    std::vector<size_t> ends;
    size_t at = blocksStart(file);
    while (at + 12 <= file.size()) {
        at += 12 + u32(at + 4);
        ends.push_back(at);
    }
    const size_t keep = ends[static_cast<size_t>(share * static_cast<double>(ends.size()))];
    return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
}

// A claim of a game whose key is its name and number, unless one is given.
inline Claim claim(int64_t score, std::string name, int64_t game = 1, int64_t player = 1,
                   std::string key = "") {
    if (key.empty()) key = name + "#" + std::to_string(game);
    return Claim{game, player, 1, score, 3, std::move(name), std::move(key), 60 * game};
}

// The records, walked, with the file their bytes point into.
inline std::unique_ptr<RecordWalk> recordsOf(const std::vector<uint8_t>& bytes) {
    return std::make_unique<RecordWalk>(std::get<Replay::File>(Replay::read(bytes)));
}

// A whole, well-framed file of these records: what a forger's own writer would make.
inline std::vector<uint8_t> fileOf(const std::vector<Replay::Record>& records,
                                   const Replay::Facts& facts = {}) {
    Replay::Encoder encoder;
    for (const auto& r : records) encoder.add(r);
    Replay::BlockWriter blocks;
    std::vector<uint8_t> file = Replay::header(facts);
    const std::vector<uint8_t> block = blocks.block(encoder.take());
    file.insert(file.end(), block.begin(), block.end());
    return file;
}
