// Replay.h — the recording file: a header, then blocks of records packed by one deflate
// stream, each block checked by its own lengths and checksum (docs/replay-format.md
// describes it). The records themselves are RecordCodec.h's; the reader checks the
// frame, and the records are checked as they are walked.
//
//   Replay::Encoder out;                       // the game thread appends records...
//   out.add(record); ...
//   file = Replay::header(facts);             // ...the writer frames them into blocks
//   file += blockWriter.block(out.take());
//   auto f = Replay::load(path);              // a reader checks it block by block
//   Replay::Cursor c(std::get<Replay::File>(f).body); c.next(record); // and walks the records
//
// Replay::load is the one place where the replay layer opens a file itself: a recording
// is named on a command line, which no MacHost serves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Version.h"
#include "replay/RecordCodec.h"

namespace Replay {

class DeflateStream;

inline constexpr char magic[8] = {'K', 'T', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr const char* programVersion = Version::program;
// The largest block a reader accepts, before and after compression.
inline constexpr uint32_t maxBlockBytes = 16 * 1024 * 1024;
// The largest file and the largest body in all a reader takes (ten minutes of play are
// some 40 KB and 1 MB).
inline constexpr uint64_t maxFileBytes = uint64_t{256} * 1024 * 1024;
inline constexpr uint64_t maxBodyBytes = uint64_t{1024} * 1024 * 1024;

// What the header tells; a reader refuses other screens and tick rates.
struct Facts {
    std::string program = programVersion;
    int64_t width = 512;
    int64_t height = 342;
    int64_t ticksPerSecond = Replay::ticksPerSecond;
    int64_t startedAt = 0; // Unix seconds of the run's start; for people, not the game
};

// One line for a recording made by another program version, which still plays (a
// changed game then loses sync where it strays); none for our own.
std::optional<std::string> versionNote(const Facts& facts);

// The file's first bytes.
std::vector<uint8_t> header(const Facts& facts);
// Frames bodies into the blocks of one file: lengths, checksum and the body compressed
// by one zlib stream that runs through all the blocks, flushed at each block's end, so
// a block is whole where it ends and draws on the words of the blocks before it. An
// empty body makes no block.
class BlockWriter {
public:
    BlockWriter();
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;
    std::vector<uint8_t> block(const std::vector<uint8_t>& body);

private:
    std::unique_ptr<DeflateStream> stream_;
};

// A file, checked: the header and every block's lengths and checksum. A damaged or cut
// block and all after it are left out, and `damage` says so; what came before plays.
// The records are not walked here: whoever walks them (a Cursor) checks them then.
struct File {
    Facts facts;
    uint16_t format = formatVersion;
    std::vector<uint8_t> body; // the good blocks' bodies, concatenated
    int64_t blocks = 0;        // good blocks
    std::string damage;        // e.g. "block 78 is cut off: the last 312 bytes are left out"
};

// Where a file's bytes come from, a few at a time.
class Source {
public:
    virtual ~Source() = default;
    // Exactly n bytes into `out`, or false at the end (out then holds what there was).
    virtual bool take(size_t n, std::vector<uint8_t>& out) = 0;
    virtual bool atEnd() = 0;
    virtual uint64_t offset() const = 0; // bytes taken so far
    virtual uint64_t size() const = 0;
};

// The file, or a short text saying why none of it plays.
std::variant<File, std::string> read(Source& source);
std::variant<File, std::string> read(const std::vector<uint8_t>& bytes);
// Reads the regular file at `path` block by block; the error text does not name the file.
std::variant<File, std::string> load(const std::string& path);

} // namespace Replay
