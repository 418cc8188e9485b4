// Replay.cpp — the recording file's header, blocks and records, written and read.
#include "replay/Replay.h"

#include "base/Quoted.h"
#include "replay/Deflate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

namespace Replay {

namespace {

// The tag byte: the record's kind below, a small argument above; an argument of 15 or
// more is 15 there and the rest in a varint after the tag.
enum Tag : uint8_t {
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
// The bytes a sync flush ends with, which version 2 leaves out of the file.
constexpr uint8_t flushTail[4] = {0x00, 0x00, 0xFF, 0xFF};
// The screenshot scale a mark can hold.
constexpr int64_t maxShotScale = 15;

// A run of one record is at most this long, and repeats never follow repeats.
constexpr int64_t maxRepeat = 65535;
// Calls that may pass with the clock standing still: a host's clock moves as it idles,
// so only a damaged file holds more (and would hold the game in a wait for ever).
constexpr int64_t maxCallsPerTick = 1'000'000;
// Thirty-one days of ticks: far longer runs would keep the toolbox catching up for good.
constexpr int64_t maxTicks = 31LL * 24 * 3600 * ticksPerSecond;

uint64_t zigzag(int64_t n) {
    return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63);
}
int64_t unzigzag(uint64_t n) { return static_cast<int64_t>(n >> 1) ^ -static_cast<int64_t>(n & 1); }

void putVarint(std::vector<uint8_t>& out, uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
}

void putTag(std::vector<uint8_t>& out, Tag tag, uint64_t argument) {
    const uint64_t small = std::min(argument, inlineLimit);
    out.push_back(static_cast<uint8_t>(tag | (small << 4)));
    if (small == inlineLimit) putVarint(out, argument - inlineLimit);
}

template <typename Int> void putLittle(std::vector<uint8_t>& out, Int n) {
    for (size_t i = 0; i < sizeof(Int); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(n) >> (8 * i)));
}

uint32_t crcOf(const uint8_t* bytes, size_t size) { return crc32Of(bytes, size); }

// The double's bits and back, as memcpy, which every compiler of ours has.
uint64_t bitsOf(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}
double doubleOf(uint64_t bits) {
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

// Reads bytes front to back; every read past the end fails without moving.
class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, size_t at) : bytes_(bytes), at_(at) {}
    size_t at() const { return at_; }
    size_t left() const { return bytes_.size() - at_; }
    bool byte(uint8_t& out) {
        if (left() < 1) return false;
        out = bytes_[at_++];
        return true;
    }
    template <typename Int> bool little(Int& out) {
        if (left() < sizeof(Int)) return false;
        uint64_t n = 0;
        for (size_t i = 0; i < sizeof(Int); ++i) n |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += sizeof(Int);
        out = static_cast<Int>(n);
        return true;
    }
    bool varint(uint64_t& out) {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            out |= uint64_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0) return shift < 63 || b <= 1;
        }
        return false;
    }
    bool bytes(size_t n, std::vector<uint8_t>& out) {
        if (left() < n) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_;
};

double clockAt(double origin, int64_t tick) { return origin + TickClock::middleOf(tick); }

int64_t tickOf(double origin, double seconds) { return TickClock::ticksIn(seconds - origin); }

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
    return "?";
}

bool isMark(Record::Kind kind) {
    using K = Record::Kind;
    return kind == K::screenshot || kind == K::hostEnd || kind == K::check || kind == K::pointer;
}

uint32_t screenCheck(const Screen::Bits& bits) { return crcOf(bits.data(), bits.size()); }

namespace {
// "kiv-tesmarok 1.0" and "kiv-tesmarok 1.0.0" name one version: trailing ".0"s say
// nothing more.
std::string withoutTrailingZeros(std::string name) {
    while (name.size() > 2 && name.ends_with(".0")) name.resize(name.size() - 2);
    return name;
}
} // namespace

std::optional<std::string> versionNote(const Facts& facts) {
    if (withoutTrailingZeros(facts.program) == withoutTrailingZeros(programVersion))
        return std::nullopt;
    return "recorded by " + facts.program + ", this is " + programVersion +
           "; a changed game may lose sync";
}

// --- Writing ---

void Encoder::add(const Record& record) {
    scratch_.clear();
    write(record);
    if (repeats_ < maxRepeat && scratch_ == last_) {
        ++repeats_;
        return;
    }
    flushRepeat();
    bytes_.insert(bytes_.end(), scratch_.begin(), scratch_.end());
    std::swap(last_, scratch_);
}

std::vector<uint8_t> Encoder::take() {
    flushRepeat();
    last_.clear(); // a repeat never reaches back into the previous block
    std::vector<uint8_t> taken;
    taken.reserve(bytes_.capacity());
    std::swap(taken, bytes_);
    return taken;
}

void Encoder::flushRepeat() {
    if (repeats_ == 0) return;
    putTag(bytes_, tagRepeat, static_cast<uint64_t>(repeats_ - 1));
    repeats_ = 0;
}

void Encoder::write(const Record& r) {
    using K = Record::Kind;
    switch (r.kind) {
    case K::clockOrigin:
        putTag(scratch_, tagClockOrigin, 0);
        putLittle(scratch_, bitsOf(r.seconds));
        tick_ = 0;
        break;
    case K::now:
        putTag(scratch_, tagNow, zigzag(r.number - tick_));
        tick_ = r.number;
        break;
    case K::mouse:
    case K::pointer: {
        const bool moved = r.mouse.where != mouse_;
        putTag(scratch_, r.kind == K::mouse ? tagMouse : tagPointer,
               (r.mouse.down ? 1u : 0u) | (moved ? 2u : 0u));
        if (moved) {
            putVarint(scratch_, zigzag(r.mouse.where.h - mouse_.h));
            putVarint(scratch_, zigzag(r.mouse.where.v - mouse_.v));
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
            putVarint(scratch_, zigzag(r.event.where.h - mouse_.h));
            putVarint(scratch_, zigzag(r.event.where.v - mouse_.v));
        }
        break;
    case K::click:
        putTag(scratch_, tagClick, r.flag ? 1 : 0);
        break;
    case K::volume:
        putTag(scratch_, tagVolume, zigzag(r.number));
        break;
    case K::fileRead:
        putTag(scratch_, tagFileRead, r.bytes ? 1 : 0);
        if (r.bytes) {
            putVarint(scratch_, r.bytes->size());
            scratch_.insert(scratch_.end(), r.bytes->begin(), r.bytes->end());
        }
        break;
    case K::fileWrite:
        putTag(scratch_, tagFileWrite, r.flag ? 1 : 0);
        break;
    case K::screenshot:
        putTag(scratch_, tagScreenshot,
               static_cast<uint64_t>(std::clamp<int64_t>(r.number, 0, maxShotScale)));
        break;
    case K::quit:
    case K::hostEnd:
        putTag(scratch_, tagQuit, r.kind == K::hostEnd ? 1 : 0);
        break;
    case K::check:
        putTag(scratch_, tagCheck, 0);
        putLittle(scratch_, static_cast<uint32_t>(r.number));
        break;
    }
}

std::vector<uint8_t> header(const Facts& facts) {
    std::vector<uint8_t> out(std::begin(magic), std::end(magic));
    putLittle(out, formatVersion);
    std::vector<uint8_t> body;
    putLittle(body, static_cast<uint16_t>(facts.width));
    putLittle(body, static_cast<uint16_t>(facts.height));
    putLittle(body, static_cast<uint16_t>(facts.ticksPerSecond));
    putLittle(body, facts.startedAt);
    const size_t nameLength = std::min<size_t>(facts.program.size(), 255);
    body.push_back(static_cast<uint8_t>(nameLength));
    body.insert(body.end(), facts.program.begin(),
                facts.program.begin() + static_cast<std::ptrdiff_t>(nameLength));
    putLittle(out, static_cast<uint16_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    putLittle(out, crcOf(out.data(), out.size()));
    return out;
}

BlockWriter::BlockWriter() : stream_(std::make_unique<DeflateStream>()) {}
BlockWriter::~BlockWriter() = default;

std::vector<uint8_t> BlockWriter::block(const std::vector<uint8_t>& body) {
    if (body.empty()) return {};
    std::vector<uint8_t> packed = stream_->pack(body);
    // Every sync flush ends with the same four bytes; the file leaves them out.
    const size_t packedSize = packed.size() - sizeof flushTail;
    std::vector<uint8_t> out;
    putVarint(out, body.size());
    putVarint(out, packedSize);
    putLittle(out, crcOf(body.data(), body.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    return out;
}

// --- Reading ---

std::variant<std::monostate, Record, std::string> Cursor::next() {
    std::string error;
    if (repeats_ == 0) {
        if (at_ >= body_->size()) return std::monostate{};
        if (((*body_)[at_] & 0x0F) != tagRepeat) {
            const size_t start = at_;
            std::optional<Record> r = decode(at_, error);
            if (!r) return error;
            lastStart_ = start;
            return *r;
        }
        Reader in(*body_, at_);
        uint64_t count = 0;
        if (!argument(in, count)) return std::string("a record is cut off");
        if (!lastStart_ || lastWasRepeat_ || count >= static_cast<uint64_t>(maxRepeat))
            return std::string("a repeat has nothing to repeat");
        at_ = in.at();
        repeats_ = static_cast<int64_t>(count) + 1;
    }
    --repeats_;
    size_t again = *lastStart_;
    std::optional<Record> r = decode(again, error);
    lastWasRepeat_ = true;
    if (!r) return error;
    return *r;
}

bool Cursor::argument(Reader& in, uint64_t& out) {
    uint8_t tag = 0;
    if (!in.byte(tag)) return false;
    out = tag >> 4;
    if (out < inlineLimit) return true;
    uint64_t more = 0;
    if (!in.varint(more) || more > UINT64_MAX - inlineLimit) return false;
    out += more;
    return true;
}

std::optional<Record> Cursor::decode(size_t& at, std::string& error) {
    using K = Record::Kind;
    Reader in(*body_, at);
    const uint8_t tag = (*body_)[at] & 0x0F;
    uint64_t arg = 0;
    auto fail = [&](const char* what) -> std::optional<Record> {
        error = what;
        return std::nullopt;
    };
    if (!argument(in, arg)) return fail("a record is cut off");
    auto delta = [&](int64_t& into) {
        uint64_t n = 0;
        if (!in.varint(n)) return false;
        into = unzigzag(n);
        return into > -65536 && into < 65536;
    };
    lastWasRepeat_ = false;
    Record r;
    switch (tag) {
    case tagClockOrigin: {
        uint64_t bits = 0;
        if (arg != 0 || !in.little(bits)) return fail("a clock record is damaged");
        r.kind = K::clockOrigin;
        r.seconds = doubleOf(bits);
        if (!std::isfinite(r.seconds)) return fail("the clock's first reading is not a number");
        tick_ = 0;
        break;
    }
    case tagNow: {
        const int64_t step = unzigzag(arg);
        if (step < 0 || step > maxTicks - tick_) return fail("the clock goes backwards or too far");
        tick_ += step;
        r.kind = K::now;
        r.number = tick_;
        break;
    }
    case tagMouse:
    case tagPointer: {
        if (arg > 3 || (tag == tagPointer && (format_ < 2 || arg != 2)))
            return fail("a mouse record has unknown flags");
        r.kind = tag == tagMouse ? K::mouse : K::pointer;
        r.mouse.down = (arg & 1) != 0;
        if ((arg & 2) != 0) {
            int64_t dh = 0, dv = 0;
            if (!delta(dh) || !delta(dv)) return fail("a mouse record is damaged");
            mouse_ = Point(mouse_.h + dh, mouse_.v + dv);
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
        if (!delta(dh) || !delta(dv)) return fail("a mouse-down record is damaged");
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
        r.number = unzigzag(arg);
        break;
    case tagFileRead: {
        if (arg > 1) return fail("a file record has unknown flags");
        r.kind = K::fileRead;
        if (arg == 1) {
            uint64_t size = 0;
            std::vector<uint8_t> bytes;
            if (!in.varint(size) || !in.bytes(size, bytes))
                return fail("a file's bytes are cut off");
            r.bytes = std::move(bytes);
        }
        break;
    }
    case tagScreenshot:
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
    default:
        return fail("a record of an unknown kind");
    }
    at = in.at();
    return r;
}

namespace {

// Reads a little-endian integer from the source.
template <typename Int> bool takeLittle(Source& in, Int& out) {
    std::vector<uint8_t> bytes;
    if (!in.take(sizeof(Int), bytes)) return false;
    Reader r(bytes, 0);
    return r.little(out);
}

bool takeVarint(Source& in, uint64_t& out) {
    std::vector<uint8_t> bytes;
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (!in.take(1, bytes)) return false;
        out |= uint64_t{bytes[0] & 0x7Fu} << shift;
        if ((bytes[0] & 0x80) == 0) return shift < 63 || bytes[0] <= 1;
    }
    return false;
}

// The header's facts and the format; the source is left after it. The magic comes
// first, so that a file of another kind is refused before more of it is read.
std::variant<Facts, std::string> readHeader(Source& in, uint16_t& version) {
    std::vector<uint8_t> seen;
    const bool whole = in.take(sizeof magic, seen);
    if (!std::equal(seen.begin(), seen.end(), std::begin(magic)))
        return std::string("not a Kiv Tesmarok recording");
    if (!whole) return std::string("not a Kiv Tesmarok recording (too short)");
    std::vector<uint8_t> fixed;
    if (!in.take(4, fixed)) return std::string("truncated in the header");
    Reader lengths(fixed, 0);
    uint16_t length = 0;
    lengths.little(version);
    lengths.little(length);
    if (version > formatVersion)
        return "recorded in format " + std::to_string(version) +
               ", newer than this program reads (" + std::to_string(formatVersion) + ")";
    if (version == 0) return std::string("damaged header (format 0)");
    std::vector<uint8_t> rest;
    if (!in.take(size_t{length} + 4, rest)) return std::string("truncated in the header");
    std::vector<uint8_t> header = seen;
    header.insert(header.end(), fixed.begin(), fixed.end());
    header.insert(header.end(), rest.begin(), rest.end());
    Reader body(header, seen.size() + fixed.size());
    Facts f;
    uint16_t width = 0, height = 0, tps = 0;
    uint8_t nameLength = 0;
    std::vector<uint8_t> name;
    if (length < 15 || !body.little(width) || !body.little(height) || !body.little(tps) ||
        !body.little(f.startedAt) || !body.byte(nameLength) || nameLength != length - 15 ||
        !body.bytes(nameLength, name))
        return std::string("damaged header");
    uint32_t crc = 0;
    body.little(crc);
    if (crc != crcOf(header.data(), header.size() - 4))
        return std::string("damaged header (checksum)");
    f.width = width;
    f.height = height;
    f.ticksPerSecond = tps;
    f.program.assign(name.begin(), name.end());
    if (f.width != Facts{}.width || f.height != Facts{}.height ||
        f.ticksPerSecond != ticksPerSecond)
        return "made for a " + std::to_string(f.width) + " x " + std::to_string(f.height) +
               " screen at " + std::to_string(f.ticksPerSecond) + " ticks a second";
    return f;
}

// Version 1 gives a block's two lengths in four bytes each, version 2 as varints.
bool blockLengths(Source& in, uint16_t version, uint64_t& size, uint64_t& packedSize) {
    if (version >= 2) return takeVarint(in, size) && takeVarint(in, packedSize);
    uint32_t size32 = 0, packed32 = 0;
    if (!takeLittle(in, size32) || !takeLittle(in, packed32)) return false;
    size = size32;
    packedSize = packed32;
    return true;
}

// Appends one block's body; the reason when the block is cut or damaged.
std::optional<std::string> readBlock(Source& in, uint16_t version, InflateStream& stream,
                                     int64_t number, std::vector<uint8_t>& body) {
    const std::string which = "block " + std::to_string(number);
    uint64_t size = 0, packedSize = 0;
    uint32_t crc = 0;
    if (!blockLengths(in, version, size, packedSize) || !takeLittle(in, crc))
        return which + " is cut off in its header";
    if (size > maxBlockBytes || packedSize > maxBlockBytes) return which + " is too large";
    // Deflate packs at most 1,032 bytes into one: a larger claim is damage.
    if (size > packedSize * 1032 + 64) return which + " is damaged (its lengths)";
    if (body.size() + size > maxBodyBytes) return which + " is too large (too much in all)";
    std::vector<uint8_t> packed;
    if (!in.take(packedSize, packed)) return which + " is cut off";
    if (version >= 2) packed.insert(packed.end(), std::begin(flushTail), std::end(flushTail));
    const size_t at = body.size();
    if (!stream.unpack(packed, size, body)) return which + " is damaged (it does not unpack)";
    if (crcOf(body.data() + at, size) != crc) return which + " is damaged (checksum)";
    return std::nullopt;
}

// Walks the records once, a block at a time: the first is the clock's first reading,
// no other is, the clock never stands still for too many calls, nothing follows the end.
class Walk {
public:
    Walk(const std::vector<uint8_t>& body, uint16_t format) : cursor_(body, format) {}

    // The records appended since the last call; the reason when one is damaged.
    std::optional<std::string> more(File& f) {
        for (;;) {
            auto next = cursor_.next();
            if (std::holds_alternative<std::monostate>(next)) return std::nullopt;
            if (const auto* error = std::get_if<std::string>(&next)) return *error;
            const Record& r = std::get<Record>(next);
            if ((f.records == 0) != (r.kind == Record::Kind::clockOrigin))
                return std::string(f.records == 0 ? "it does not begin with the clock"
                                                  : "the clock starts twice");
            if (f.complete) return std::string("records follow the end");
            ++f.records;
            if (r.kind == Record::Kind::screenshot) ++f.shots;
            if (r.kind == Record::Kind::quit || r.kind == Record::Kind::hostEnd) f.complete = true;
            if (r.kind == Record::Kind::now && r.number != tick_) {
                tick_ = r.number;
                sinceTick_ = 0;
            }
            if (++sinceTick_ > maxCallsPerTick) return std::string("the clock stands still");
            f.seconds = TickClock::startOf(tick_);
        }
    }

private:
    Cursor cursor_;
    int64_t sinceTick_ = 0;
    int64_t tick_ = 0;
};

// A byte string as a source.
class MemorySource : public Source {
public:
    explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool take(size_t n, std::vector<uint8_t>& out) override {
        const size_t got = std::min<uint64_t>(n, bytes_.size() - at_);
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + got));
        at_ += got;
        return got == n;
    }
    bool atEnd() override { return at_ == bytes_.size(); }
    uint64_t offset() const override { return at_; }
    uint64_t size() const override { return bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// An open file as a source, read a piece at a time.
class FileSource : public Source {
public:
    FileSource(std::ifstream& in, uint64_t size) : in_(in), size_(size) {}
    bool take(size_t n, std::vector<uint8_t>& out) override {
        const size_t want = std::min<uint64_t>(n, size_ - at_);
        out.resize(want);
        in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(want));
        out.resize(static_cast<size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
        at_ += out.size();
        return out.size() == n;
    }
    bool atEnd() override { return at_ >= size_; }
    uint64_t offset() const override { return at_; }
    uint64_t size() const override { return size_; }

private:
    std::ifstream& in_;
    uint64_t size_;
    uint64_t at_ = 0;
};

std::string leftOut(const std::string& reason, uint64_t bytes) {
    return reason + ": the last " + std::to_string(bytes) + " bytes are left out";
}

} // namespace

std::variant<File, std::string> read(Source& in) {
    File f;
    auto facts = readHeader(in, f.format);
    if (const auto* error = std::get_if<std::string>(&facts)) return *error;
    f.facts = std::get<Facts>(facts);
    InflateStream stream;
    Walk walk(f.body, f.format);
    for (int64_t n = 1; !in.atEnd(); ++n) {
        const uint64_t blockAt = in.offset();
        const File before = {f.facts, f.format,  {},         f.blocks, f.records,
                             f.shots, f.seconds, f.complete, {}};
        const size_t bodyAt = f.body.size();
        std::optional<std::string> damage = readBlock(in, f.format, stream, n, f.body);
        if (!damage)
            if (auto error = walk.more(f))
                damage = "block " + std::to_string(n) + " is damaged (" + *error + ")";
        if (damage) { // the blocks before it play
            f.body.resize(bodyAt);
            std::tie(f.records, f.shots, f.seconds, f.complete) =
                std::tuple(before.records, before.shots, before.seconds, before.complete);
            f.damage = leftOut(*damage, in.size() - blockAt);
            break;
        }
        ++f.blocks;
    }
    if (f.records == 0)
        return f.damage.empty() ? std::string("holds no records") : "damaged: " + f.damage;
    return f;
}

std::variant<File, std::string> read(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes);
    return read(source);
}

// Only a regular file is read, and only as far as it goes on being a recording: a
// directory, a device or a pipe is refused before a byte of it is read.
std::variant<File, std::string> load(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return "cannot be opened: " +
               (error ? error : std::make_error_code(std::errc::no_such_file_or_directory))
                   .message();
    if (!fs::is_regular_file(status)) return std::string("is not a file");
    const uint64_t size = fs::file_size(path, error);
    if (error) return std::string("cannot be read");
    if (size > maxFileBytes)
        return "is larger than any recording (" + std::to_string(maxFileBytes >> 20) +
               " MiB at most)";
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot be opened: " +
               std::string(errno != 0 ? std::strerror(errno) : "open failed");
    FileSource source(in, size);
    auto read = Replay::read(source);
    if (in.bad()) return std::string("cannot be read");
    return read;
}

Replay::File loadOrExit(const std::string& path) {
    auto loaded = Replay::load(path);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", inQuotes(path).c_str(), error->c_str());
        std::exit(2);
    }
    Replay::File& file = std::get<Replay::File>(loaded);
    if (auto note = versionNote(file.facts))
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", inQuotes(path).c_str(), note->c_str());
    if (!file.damage.empty())
        std::fprintf(stderr, "kiv-tesmarok: %s: %s, what comes before them plays\n",
                     inQuotes(path).c_str(), file.damage.c_str());
    return std::move(file);
}

} // namespace Replay
