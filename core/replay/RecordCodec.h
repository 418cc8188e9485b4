// RecordCodec.h — the records of a recording: what the game thread received from its
// host, call by call, and the marks between calls; the encoder that turns them into a
// block's body and the cursor that walks the bodies back into records, checking each
// as it goes (docs/replay-format.md describes the bytes).
//
//   Replay::Encoder out;  out.add(Replay::Record::numbered(Kind::now, 3));  out.take();
//   Replay::Cursor in(body);  Replay::Record r;
//   while (in.next(r) == Replay::Cursor::Step::record) { ... }   // then in.damage()
//
// Decoding allocates nothing: a record is a small value, and a file's bytes are a view
// into the body the cursor walks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quickdraw/Screen.h"
#include "toolbox/MacHost.h"
#include "toolbox/TickClock.h"

namespace Replay {

inline constexpr uint16_t formatVersion = 2;
inline constexpr int64_t ticksPerSecond = TickClock::ticksPerSecond;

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
        fileRead,    // readFile(): flag (the file was there) and its bytes
        fileWrite,   // writeFile(): flag
        screenshot,  // a mark: the screen was saved here, at a scale (0: not known)
        quit,        // quit(): the game quit here
        hostEnd,     // a mark: the host ended the run (window closed) before the next call
        check,       // a mark: the CRC-32 of the screen here
        pointer,     // a mark: the pointer moved here; the game did not ask
    };
    Kind kind = Kind::now;
    double seconds = 0; // clockOrigin
    int64_t number = 0; // now: tick; volume; screenshot: scale; check
    MouseState mouse;   // mouse, pointer
    HostEvent event;    // event
    bool flag = false;  // click, fileWrite; fileRead: there was a file
    // fileRead: the file's bytes, not owned: in the body a cursor gave them from (valid
    // while it is), or in the caller's vector for the encoder.
    std::span<const uint8_t> bytes;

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
    // The file's bytes, or none (null); the record points at them, so they must
    // outlive it.
    static Record file(const std::vector<uint8_t>* bytes) {
        Record r = of(Kind::fileRead);
        r.flag = bytes != nullptr;
        if (bytes) r.bytes = *bytes;
        return r;
    }

    bool operator==(const Record& o) const;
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

// Walks the records of the concatenated block bodies, undoing the deltas and repeats,
// and checks them as it goes: each record whole and in range, the first the clock's
// first reading and no other, nothing after the quit or the host's end, and the clock
// moving within a bounded number of calls. The first fault ends the walk for good.
class Cursor {
public:
    enum class Step { record, end, damaged };

    explicit Cursor(const std::vector<uint8_t>& body, uint16_t format = formatVersion)
        : body_(&body), format_(format) {}
    // The next record into `out`; `end` after the last; `damaged` at a fault.
    Step next(Record& out);
    // Why the walk stopped at a fault ("a record of an unknown kind"); empty before one.
    const char* damage() const { return damage_; }
    int64_t records() const { return records_; } // given so far, repeats one by one
    int64_t tick() const { return tick_; }       // the clock's tick as the records left it
    bool complete() const { return complete_; }  // the quit or the host's end was given

private:
    // The record at `at`, which then points past it; the deltas move on. False (and
    // damage_ set) when it is damaged.
    bool decode(size_t& at, Record& out);
    // Whether the record may come here in the walk; damage_ says why not.
    bool follows(const Record& record);
    Step fail(const char* why);

    const std::vector<uint8_t>* body_;
    uint16_t format_;
    size_t at_ = 0;
    size_t lastStart_ = 0;   // the last record that was not a repeat
    bool canRepeat_ = false; // it came last: a repeat may follow
    int64_t repeats_ = 0;    // copies of it still to give
    int64_t tick_ = 0;
    Point mouse_;
    int64_t records_ = 0;
    int64_t lastTick_ = 0;  // the tick the clock last moved to
    int64_t sinceTick_ = 0; // records since then
    bool complete_ = false;
    const char* damage_ = "";
};

} // namespace Replay
