// RecordCodec.cpp — records into a block's bytes and back: one tag byte each, deltas of
// the clock and the pointer, runs folded into repeats.
#include "replay/RecordCodec.h"

#include <algorithm>
#include <cmath>

#include "replay/Deflate.h"
#include "replay/Wire.h"

namespace Replay {

namespace {

// The tag byte: the record's kind below, a small argument above; an argument of 15 or
// more is 15 there and the rest in a varint after the tag.
enum Tag : uint8_t {
    // These values are the low four bits of bytes already stored in recordings, so the order is
    // fixed. A new kind can only go at the end, where 15 is the one value left.
    tagClockOrigin,
    tagNow,
    tagMouse,
    tagNoEvent,
    tagMouseDown,
    tagKey,
    tagClick,
    tagVolume,
    tagFileRead,
    tagFileWrite,
    tagScreenshot,
    tagQuit,
    tagRepeat,
    tagCheck,
    tagPointer,
};
constexpr uint64_t inlineLimit = 15;
// The screenshot scale a mark can hold.
constexpr int64_t maxShotScale = 15;

// A run of one record is at most this long, and repeats never follow repeats.
constexpr int64_t maxRepeat = 65535;
// Calls that may pass with the clock standing still: a host's clock moves as it idles,
// so only a damaged file holds more (and would hold the game in a wait for ever).
constexpr int64_t maxCallsPerTick = 1'000'000;
// Thirty-one days of ticks: far longer runs would keep the toolbox catching up for good.
constexpr int64_t maxTicks = 31LL * 24 * 3600 * ticksPerSecond;

// Argument 14 fits in the tag byte. Argument 15 puts 15 above and a varint 0 after it, and
// argument 20 puts 15 above and a varint 5.
void putTag(std::vector<uint8_t>& out, Tag tag, uint64_t argument) {
    const uint64_t small = std::min(argument, inlineLimit);
    out.push_back(static_cast<uint8_t>(tag | (small << 4)));
    if (small == inlineLimit) Wire::putVarint(out, argument - inlineLimit);
}

// The tag's argument: the high four bits, or 15 and the varint after them.
bool argument(Wire::Reader& in, uint64_t& out) {
    uint8_t tag = 0;
    if (!in.byte(tag)) return false;
    out = tag >> 4;
    if (out < inlineLimit) return true;
    uint64_t more = 0;
    // The second test keeps the addition below from wrapping round to a small argument that would
    // pass the callers' range checks.
    if (!in.varint(more) || more > UINT64_MAX - inlineLimit) return false;
    out += more;
    return true;
}

// A pointer's step, within one screen's width of any screen.
bool delta(Wire::Reader& in, int64_t& into) {
    uint64_t n = 0;
    if (!in.varint(n)) return false;
    into = Wire::unzigzag(n);
    return into > -65536 && into < 65536;
}

} // namespace

double clockAt(double origin, int64_t tick) { return origin + TickClock::middleOf(tick); }

int64_t tickOf(double origin, double seconds) { return TickClock::ticksIn(seconds - origin); }

// The bytes are compared by content, not by address, so a record viewing a cursor's body can equal
// one viewing the caller's vector.
bool Record::operator==(const Record& o) const {
    return kind == o.kind && seconds == o.seconds && number == o.number && mouse == o.mouse &&
           event == o.event && flag == o.flag &&
           std::equal(bytes.begin(), bytes.end(), o.bytes.begin(), o.bytes.end());
}

const char* callName(Record::Kind kind) {
    switch (kind) {
    case Record::Kind::clockOrigin:
    case Record::Kind::now:
        return "now";
    case Record::Kind::mouse:
        return "mouse";
    case Record::Kind::noEvent:
    case Record::Kind::event:
        return "takeEvent";
    case Record::Kind::click:
        return "takeClick";
    case Record::Kind::volume:
        return "soundVolume";
    case Record::Kind::fileRead:
        return "readFile";
    case Record::Kind::fileWrite:
        return "writeFile";
    case Record::Kind::screenshot:
        return "screenshot";
    case Record::Kind::quit:
        return "quit";
    case Record::Kind::hostEnd:
        return "end";
    case Record::Kind::check:
        return "check";
    case Record::Kind::pointer:
        return "pointer";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind is missing above.
    return "?";
}

bool isMark(Record::Kind kind) {
    using K = Record::Kind;
    return kind == K::screenshot || kind == K::hostEnd || kind == K::check || kind == K::pointer;
}

uint32_t screenCheck(const Screen::Bits& bits) { return crc32Of(bits.data(), bits.size()); }

// --- Writing ---

void Encoder::add(const Record& record) {
    // The record is always encoded first, even if it then folds into a repeat, because write()
    // also moves tick_ and mouse_ on. What is compared is the encoding, not the record: clock
    // readings 6, 7 and 8 after 5 are each a step of 1, so they fold into one record and two
    // repeats.
    scratch_.clear();
    write(record);
    if (repeats_ < maxRepeat && scratch_ == last_) {
        ++repeats_;
        return;
    }
    // The pending repeat belongs to the previous record, so it must go out before the new bytes. A
    // run past maxRepeat also lands here: its next copy is written in full, and a new repeat may
    // follow that.
    flushRepeat();
    bytes_.insert(bytes_.end(), scratch_.begin(), scratch_.end());
    std::swap(last_, scratch_);
}

std::vector<uint8_t> Encoder::take() {
    flushRepeat();
    last_.clear(); // a repeat never reaches back into the previous block
    std::vector<uint8_t> taken;
    // The swap leaves this reserved, empty vector as bytes_, so the next block starts with the
    // room the last one needed.
    taken.reserve(bytes_.capacity());
    std::swap(taken, bytes_);
    return taken;
}

void Encoder::flushRepeat() {
    if (repeats_ == 0) return;
    // A repeat of none is never written, so the count is stored less one: three further copies
    // give argument 2, and Cursor::next() adds the one back.
    putTag(bytes_, tagRepeat, static_cast<uint64_t>(repeats_ - 1));
    repeats_ = 0;
}

void Encoder::write(const Record& r) {
    using K = Record::Kind;
    switch (r.kind) {
    case K::clockOrigin:
        putTag(scratch_, tagClockOrigin, 0);
        Wire::putLittle(scratch_, Wire::bitsOf(r.seconds));
        tick_ = 0;
        break;
    case K::now:
        // The zigzag form keeps small steps short: a step of 1 becomes 2, and steps up to 7 become
        // at most 14, which still fits in the tag byte.
        putTag(scratch_, tagNow, Wire::zigzag(r.number - tick_));
        tick_ = r.number;
        break;
    case K::mouse:
    case K::pointer: {
        // Mouse and pointer records share one last position, as they do in decode(). Going from
        // (10, 10) to (13, 9) with the button down gives argument 3, then the zigzagged steps 6
        // and 1; a mouse that rests costs one byte.
        const bool moved = r.mouse.where != mouse_;
        putTag(scratch_, r.kind == K::mouse ? tagMouse : tagPointer,
               (r.mouse.down ? 1u : 0u) | (moved ? 2u : 0u));
        if (moved) {
            Wire::putVarint(scratch_, Wire::zigzag(r.mouse.where.h - mouse_.h));
            Wire::putVarint(scratch_, Wire::zigzag(r.mouse.where.v - mouse_.v));
            mouse_ = r.mouse.where;
        }
        break;
    }
    case K::noEvent:
        putTag(scratch_, tagNoEvent, 0);
        break;
    case K::event:
        if (r.event.kind == HostEvent::Kind::keyDown) {
            putTag(scratch_, tagKey, r.event.key);
        } else {
            putTag(scratch_, tagMouseDown, 0);
            // The place is relative to mouse_ but does not become the new mouse_. decode() does
            // the same; a change on one side alone would shift all later positions.
            Wire::putVarint(scratch_, Wire::zigzag(r.event.where.h - mouse_.h));
            Wire::putVarint(scratch_, Wire::zigzag(r.event.where.v - mouse_.v));
        }
        break;
    case K::click:
        putTag(scratch_, tagClick, r.flag ? 1 : 0);
        break;
    case K::volume:
        putTag(scratch_, tagVolume, Wire::zigzag(r.number));
        break;
    case K::fileRead:
        putTag(scratch_, tagFileRead, r.flag ? 1 : 0);
        // A file that was there but empty has flag 1 and size 0, which keeps it apart from a
        // missing file, flag 0 with nothing after it.
        if (r.flag) {
            Wire::putVarint(scratch_, r.bytes.size());
            scratch_.insert(scratch_.end(), r.bytes.begin(), r.bytes.end());
        }
        break;
    case K::fileWrite:
        putTag(scratch_, tagFileWrite, r.flag ? 1 : 0);
        break;
    case K::screenshot:
        // decode() refuses a scale above maxShotScale, so a larger one is held to it here: 20 is
        // stored as 15.
        putTag(scratch_, tagScreenshot,
               static_cast<uint64_t>(std::clamp<int64_t>(r.number, 0, maxShotScale)));
        break;
    case K::quit:
    case K::hostEnd:
        putTag(scratch_, tagQuit, r.kind == K::hostEnd ? 1 : 0);
        break;
    case K::check:
        putTag(scratch_, tagCheck, 0);
        Wire::putLittle(scratch_, static_cast<uint32_t>(r.number));
        break;
    }
}

// --- Reading ---

Cursor::Step Cursor::fail(const char* why) {
    // Only the pointer is kept, so the reason must be a string that outlives the cursor, such as a
    // literal.
    damage_ = why;
    return Step::damaged;
}

Cursor::Step Cursor::next(Record& out) {
    // A reason once set is never cleared, which is what makes the first fault final.
    if (*damage_ != '\0') return Step::damaged;
    if (repeats_ == 0) {
        if (at_ >= body_->size()) return Step::end;
        if (((*body_)[at_] & 0x0F) != tagRepeat) {
            // decode() moves at_ past the record, so its start is saved first; a later repeat
            // decodes from there again.
            const size_t start = at_;
            if (!decode(at_, out) || !follows(out)) return Step::damaged;
            lastStart_ = start;
            canRepeat_ = true;
            return Step::record;
        }
        Wire::Reader in(*body_, at_);
        uint64_t count = 0;
        if (!argument(in, count)) return fail("a record is cut off");
        // canRepeat_ is false at the start and after a repeat, so repeats cannot be chained into a
        // run longer than maxRepeat.
        if (!canRepeat_ || count >= static_cast<uint64_t>(maxRepeat))
            return fail("a repeat has nothing to repeat");
        at_ = in.at();
        repeats_ = static_cast<int64_t>(count) + 1;
        canRepeat_ = false;
    }
    // A repeat tag is no record itself, so the call that reads it falls through to here and gives
    // the first copy at once.
    --repeats_;
    // Decoding from a copy of the position leaves at_ after the repeat tag. The deltas apply
    // afresh each time: a clock step of 1 that led to tick 6, repeated twice, gives ticks 7 and 8.
    size_t again = lastStart_;
    if (!decode(again, out) || !follows(out)) return Step::damaged;
    return Step::record;
}

bool Cursor::follows(const Record& r) {
    using K = Record::Kind;
    // The two tests must agree: the first record has to be the clock's origin, and a later one
    // must not be.
    if ((records_ == 0) != (r.kind == K::clockOrigin)) {
        damage_ = records_ == 0 ? "it does not begin with the clock" : "the clock starts twice";
        return false;
    }
    if (complete_) {
        damage_ = "records follow the end";
        return false;
    }
    if (r.kind == K::now && r.number != lastTick_) {
        lastTick_ = r.number;
        sinceTick_ = 0;
    }
    // Records of every kind count, marks and repeated copies too. The one that moves the clock
    // counts as the first for its tick.
    if (++sinceTick_ > maxCallsPerTick) {
        damage_ = "the clock stands still";
        return false;
    }
    ++records_;
    complete_ = r.kind == K::quit || r.kind == K::hostEnd;
    return true;
}

// The caller must make sure that `at` lies inside the body, since the tag is read before any
// bounds check. `at` moves only on success.
bool Cursor::decode(size_t& at, Record& r) {
    using K = Record::Kind;
    Wire::Reader in(*body_, at);
    const uint8_t tag = (*body_)[at] & 0x0F;
    uint64_t arg = 0;
    auto fail = [this](const char* what) {
        damage_ = what;
        return false;
    };
    if (!argument(in, arg)) return fail("a record is cut off");
    // Callers reuse one record, so fields of the previous one, such as its flag or bytes, must not
    // show through.
    r = Record{};
    switch (tag) {
    case tagClockOrigin: {
        uint64_t bits = 0;
        if (arg != 0 || !in.little(bits)) return fail("a clock record is damaged");
        r.kind = K::clockOrigin;
        r.seconds = Wire::doubleOf(bits);
        if (!std::isfinite(r.seconds)) return fail("the clock's first reading is not a number");
        tick_ = 0;
        break;
    }
    case tagNow: {
        const int64_t step = Wire::unzigzag(arg);
        // tick_ never exceeds maxTicks, so the subtraction cannot overflow, while adding a huge
        // step to tick_ first could.
        if (step < 0 || step > maxTicks - tick_) return fail("the clock goes backwards or too far");
        tick_ += step;
        r.kind = K::now;
        r.number = tick_;
        break;
    }
    case tagMouse:
    case tagPointer: {
        // A pointer mark means a move without a button state, so 2 is its only argument, and
        // format 1 has no such mark.
        if (arg > 3 || (tag == tagPointer && (format_ < 2 || arg != 2)))
            return fail("a mouse record has unknown flags");
        r.kind = tag == tagMouse ? K::mouse : K::pointer;
        r.mouse.down = (arg & 1) != 0;
        if ((arg & 2) != 0) {
            int64_t dh = 0, dv = 0;
            if (!delta(in, dh) || !delta(in, dv)) return fail("a mouse record is damaged");
            mouse_ = Point(mouse_.h + dh, mouse_.v + dv);
            // Each step is bounded by delta(), but many steps could still add up, so the position
            // itself is checked too.
            if (std::max(std::abs(mouse_.h), std::abs(mouse_.v)) > 65535)
                return fail("the mouse moves off any screen");
        }
        r.mouse.where = mouse_;
        break;
    }
    case tagNoEvent:
        r.kind = K::noEvent;
        break;
    case tagMouseDown: {
        int64_t dh = 0, dv = 0;
        if (!delta(in, dh) || !delta(in, dv)) return fail("a mouse-down record is damaged");
        r.kind = K::event;
        r.event = HostEvent::mouseDown(Point(mouse_.h + dh, mouse_.v + dv));
        break;
    }
    case tagKey:
        if (arg > 255) return fail("a key record is damaged");
        r.kind = K::event;
        r.event = HostEvent::keyDown(static_cast<uint8_t>(arg));
        break;
    case tagClick:
    case tagFileWrite:
        if (arg > 1) return fail("a flag is neither 0 nor 1");
        r.kind = tag == tagClick ? K::click : K::fileWrite;
        r.flag = arg == 1;
        break;
    case tagVolume:
        r.kind = K::volume;
        r.number = Wire::unzigzag(arg);
        break;
    case tagFileRead: {
        if (arg > 1) return fail("a file record has unknown flags");
        r.kind = K::fileRead;
        r.flag = arg == 1;
        uint64_t size = 0;
        // The size is compared with what is left before any bytes are taken, and r.bytes then
        // views the body without a copy.
        if (r.flag && (!in.varint(size) || size > in.left() || !in.bytes(size, r.bytes)))
            return fail("a file's bytes are cut off");
        break;
    }
    case tagScreenshot:
        // Format 1 marks carry no scale, so there only 0 is accepted, which reads as not known.
        if (arg > (format_ < 2 ? 0 : uint64_t{maxShotScale}))
            return fail("a screenshot mark has an unknown scale");
        r.kind = K::screenshot;
        r.number = static_cast<int64_t>(arg);
        break;
    case tagQuit:
        if (arg > (format_ < 2 ? 0u : 1u)) return fail("a quit record has unknown flags");
        r.kind = arg == 0 ? K::quit : K::hostEnd;
        break;
    case tagCheck: {
        uint32_t crc = 0;
        if (format_ < 2 || arg != 0 || !in.little(crc)) return fail("a check record is damaged");
        r.kind = K::check;
        r.number = crc;
        break;
    }
    // Only tag 15 ends here: next() handles repeat tags itself and never passes one on.
    default:
        return fail("a record of an unknown kind");
    }
    at = in.at();
    return true;
}

} // namespace Replay
