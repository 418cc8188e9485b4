// Replay.h — the recording file: what the game thread received from its host, call by
// call, in a small versioned format of our own (docs/replay-format.md describes it).
//
//   Replay::Encoder out;                       // the game thread appends records...
//   out.add(record); ...
//   file = Replay::header(facts);             // ...the writer frames them into blocks
//   file += blockWriter.block(out.take());
//   auto f = Replay::load(path);              // a reader checks it block by block
//   Replay::Cursor c(std::get<Replay::File>(f).body); c.next(); // and walks the records
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Version.h"
#include "quickdraw/Screen.h"
#include "toolbox/MacHost.h"
#include "toolbox/TickClock.h"

namespace Replay {

class DeflateStream;

inline constexpr char magic[8] = {'K', 'T', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint16_t formatVersion = 2;
inline constexpr const char* programVersion = Version::program;
inline constexpr int64_t ticksPerSecond = TickClock::ticksPerSecond;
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

// The clock the recorded game sees: the first reading as it came, then the middle of
// the tick the host clock is in, counted from that first reading. The game counts time
// in ticks only, so it sees every tick begin when it would on the raw clock.
double clockAt(double origin, int64_t tick);
int64_t tickOf(double origin, double seconds);

// One thing the game received, or a mark between two calls.
struct Record {
    enum class Kind {
        clockOrigin, // now(), the first: seconds exactly as read
        now,         // now(): tick
        mouse,       // mouse(): state
        noEvent,     // takeEvent(): none
        event,       // takeEvent(): event
        click,       // takeClick(): flag
        volume,      // soundVolume(): number
        fileRead,    // readFile(): bytes, if any
        fileWrite,   // writeFile(): flag
        screenshot,  // a mark: the screen was saved here, at a scale (0: not known)
        quit,        // quit(): the game quit here
        hostEnd,     // a mark: the host ended the run (window closed) before the next call
        check,       // a mark: the CRC-32 of the screen here
        pointer,     // a mark: the pointer moved here; the game did not ask
    };
    Kind kind = Kind::now;
    double seconds = 0;                        // clockOrigin
    int64_t number = 0;                        // now: tick; volume; screenshot: scale; check
    MouseState mouse;                          // mouse
    HostEvent event;                           // event
    bool flag = false;                         // click, fileWrite
    std::optional<std::vector<uint8_t>> bytes; // fileRead

    static Record of(Kind kind) {
        Record r;
        r.kind = kind;
        return r;
    }
    static Record clock(double seconds) {
        Record r = of(Kind::clockOrigin);
        r.seconds = seconds;
        return r;
    }
    static Record numbered(Kind kind, int64_t number) { // now, volume
        Record r = of(kind);
        r.number = number;
        return r;
    }
    static Record flagged(Kind kind, bool flag) { // click, fileWrite
        Record r = of(kind);
        r.flag = flag;
        return r;
    }
    static Record mouseAt(const MouseState& state) {
        Record r = of(Kind::mouse);
        r.mouse = state;
        return r;
    }
    static Record pointerAt(Point where) {
        Record r = of(Kind::pointer);
        r.mouse.where = where;
        return r;
    }
    static Record taken(const std::optional<HostEvent>& event) {
        Record r = of(event ? Kind::event : Kind::noEvent);
        if (event) r.event = *event;
        return r;
    }
    static Record file(std::optional<std::vector<uint8_t>> bytes) {
        Record r = of(Kind::fileRead);
        r.bytes = std::move(bytes);
        return r;
    }

    bool operator==(const Record&) const = default;
};

// The host call a record answers ("now", "mouse", ..., "quit"), or the mark's name
// ("screenshot", "end", "check", "pointer").
const char* callName(Record::Kind kind);
// Marks sit between calls; the game never asks for them.
bool isMark(Record::Kind kind);

// The CRC-32 of the screen's bytes, as a check record holds it.
uint32_t screenCheck(const Screen::Bits& bits);

// Turns records into the bytes of a block's body: each record one tag byte and what
// follows it, runs of the same record folded into one repeat. Not thread-safe; one
// writer appends, and take() hands over what it has so far.
class Encoder {
public:
    void add(const Record& record);
    // The bytes so far, with any pending repeat written out; the encoder keeps its
    // deltas, so the next block continues where this one ended.
    std::vector<uint8_t> take();

private:
    void write(const Record& record);
    void flushRepeat();

    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> scratch_; // the record being added
    std::vector<uint8_t> last_;    // the last record's encoding
    int64_t repeats_ = 0;          // further copies of last_ not yet written
    int64_t tick_ = 0;
    Point mouse_; // the pointer, as the last mouse or pointer record left it
};

class Reader;

// Walks the records of the concatenated block bodies, undoing the deltas and repeats.
// The body may grow between calls (a reader walks each block as it comes).
class Cursor {
public:
    explicit Cursor(const std::vector<uint8_t>& body, uint16_t format = formatVersion)
        : body_(&body), format_(format) {}
    size_t at() const { return at_; }
    // The next record; none at the end; an error text when the bytes are damaged.
    std::variant<std::monostate, Record, std::string> next();

private:
    // The record at `at`, which then points past it; the deltas move on.
    std::optional<Record> decode(size_t& at, std::string& error);
    static bool argument(Reader& in, uint64_t& out);

    const std::vector<uint8_t>* body_;
    uint16_t format_;
    size_t at_ = 0;
    std::optional<size_t> lastStart_; // the last record that was not a repeat
    bool lastWasRepeat_ = false;
    int64_t repeats_ = 0; // copies of it still to give
    int64_t tick_ = 0;
    Point mouse_;
};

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

// A file, checked: the header, every block's checksum, every record. A damaged or cut
// block and all after it are left out, and `damage` says so; what came before plays.
struct File {
    Facts facts;
    uint16_t format = formatVersion;
    std::vector<uint8_t> body; // the good blocks' bodies, concatenated
    int64_t blocks = 0;        // good blocks
    int64_t records = 0;       // calls and marks, repeats counted one by one
    int64_t shots = 0;
    double seconds = 0;    // from the first clock reading to the last
    bool complete = false; // ends with the game's quit or the host's end
    std::string damage;    // e.g. "block 78 is cut off: the last 312 bytes are left out"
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

// The recording, or one line on standard error naming the file and what is wrong with
// it, and the end of the process with status 2. A recording from another program
// version, or one whose end is damaged or cut off, is said so in one line, and plays.
File loadOrExit(const std::string& path);

} // namespace Replay
