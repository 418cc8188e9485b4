// Replay.cpp — the recording file's header, blocks and records, written and read.
#include "replay/Replay.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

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
};
constexpr uint64_t inlineLimit = 15;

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

uint32_t crcOf(const uint8_t* bytes, size_t size) {
    return static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(size)));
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
    }
    return "?";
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
        putLittle(scratch_, std::bit_cast<uint64_t>(r.seconds));
        tick_ = 0;
        break;
    case K::now:
        putTag(scratch_, tagNow, zigzag(r.number - tick_));
        tick_ = r.number;
        break;
    case K::mouse: {
        const bool moved = r.mouse.where != mouse_;
        putTag(scratch_, tagMouse, (r.mouse.down ? 1u : 0u) | (moved ? 2u : 0u));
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
        putTag(scratch_, tagScreenshot, 0);
        break;
    case K::quit:
        putTag(scratch_, tagQuit, 0);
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

struct BlockWriter::Stream {
    z_stream z{};
    Stream() { deflateInit(&z, 9); }
    ~Stream() { deflateEnd(&z); }
};

BlockWriter::BlockWriter() : stream_(std::make_unique<Stream>()) {}
BlockWriter::~BlockWriter() = default;

std::vector<uint8_t> BlockWriter::block(const std::vector<uint8_t>& body) {
    z_stream& z = stream_->z;
    // Room for all of it: a sync flush adds a few bytes to deflate's own bound.
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(body.size())) + 16);
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_SYNC_FLUSH);
    const size_t packedSize = packed.size() - z.avail_out;
    std::vector<uint8_t> out;
    putLittle(out, static_cast<uint32_t>(body.size()));
    putLittle(out, static_cast<uint32_t>(packedSize));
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
        r.seconds = std::bit_cast<double>(bits);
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
    case tagMouse: {
        if (arg > 3) return fail("a mouse record has unknown flags");
        r.kind = K::mouse;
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
        r.kind = K::screenshot;
        break;
    case tagQuit:
        r.kind = K::quit;
        break;
    default:
        return fail("a record of an unknown kind");
    }
    at = in.at();
    return r;
}

namespace {

// The header's facts; the reader is left after it.
std::variant<Facts, std::string> readHeader(Reader& in, const std::vector<uint8_t>& bytes) {
    char found[sizeof magic] = {};
    for (char& c : found) {
        uint8_t b = 0;
        if (!in.byte(b)) return std::string("not a Kiv Tesmarok recording (too short)");
        c = static_cast<char>(b);
    }
    if (!std::equal(std::begin(found), std::end(found), std::begin(magic)))
        return std::string("not a Kiv Tesmarok recording");
    uint16_t version = 0, length = 0;
    if (!in.little(version) || !in.little(length) || in.left() < size_t{length} + 4)
        return std::string("truncated in the header");
    if (version > formatVersion)
        return "recorded in format " + std::to_string(version) +
               ", newer than this program reads (" + std::to_string(formatVersion) + ")";
    if (version == 0) return std::string("damaged header (format 0)");
    const size_t bodyAt = in.at();
    Facts f;
    uint16_t width = 0, height = 0, tps = 0;
    uint8_t nameLength = 0;
    std::vector<uint8_t> name;
    if (length < 15 || !in.little(width) || !in.little(height) || !in.little(tps) ||
        !in.little(f.startedAt) || !in.byte(nameLength) || nameLength != length - 15 ||
        !in.bytes(nameLength, name))
        return std::string("damaged header");
    uint32_t crc = 0;
    in.little(crc);
    if (crc != crcOf(bytes.data(), bodyAt + length))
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

// The reading end of the blocks' one zlib stream.
struct Inflater {
    z_stream z{};
    Inflater() { inflateInit(&z); }
    ~Inflater() { inflateEnd(&z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// Appends one block's body; the reason when the block is truncated or damaged.
std::optional<std::string> readBlock(Reader& in, Inflater& stream, int64_t number,
                                     std::vector<uint8_t>& body) {
    const std::string which = "block " + std::to_string(number);
    uint32_t size = 0, packedSize = 0, crc = 0;
    if (!in.little(size) || !in.little(packedSize) || !in.little(crc))
        return "truncated in " + which + "'s header";
    if (size > maxBlockBytes || packedSize > maxBlockBytes) return which + " is too large";
    // Deflate packs at most 1,032 bytes into one: a larger claim is damage.
    if (size > uint64_t{packedSize} * 1032 + 64) return which + " is damaged (its lengths)";
    std::vector<uint8_t> packed;
    if (!in.bytes(packedSize, packed)) return "truncated in " + which;
    const size_t at = body.size();
    body.resize(at + size + 1); // one byte more shows a block that unpacks too long
    z_stream& z = stream.z;
    z.next_in = packed.data();
    z.avail_in = packedSize;
    z.next_out = body.data() + at;
    z.avail_out = size + 1;
    const int status = inflate(&z, Z_SYNC_FLUSH);
    const bool whole = (status == Z_OK || (status == Z_BUF_ERROR && size == 0)) &&
                       z.avail_in == 0 && z.avail_out == 1;
    body.resize(at + size);
    if (!whole) return which + " is damaged (it does not unpack)";
    if (crcOf(body.data() + at, size) != crc) return which + " is damaged (checksum)";
    return std::nullopt;
}

// Walks every record once: the first is the clock's first reading, no other is, the
// clock never stands still for too many calls, nothing follows the quit.
std::optional<std::string> checkRecords(File& f) {
    Cursor cursor(f.body);
    int64_t sinceTick = 0, tick = 0;
    for (;;) {
        auto next = cursor.next();
        if (std::holds_alternative<std::monostate>(next)) break;
        if (const auto* error = std::get_if<std::string>(&next)) return "damaged: " + *error;
        const Record& r = std::get<Record>(next);
        if ((f.records == 0) != (r.kind == Record::Kind::clockOrigin))
            return std::string(f.records == 0 ? "damaged: it does not begin with the clock"
                                              : "damaged: the clock starts twice");
        if (f.complete) return std::string("damaged: records follow the quit");
        ++f.records;
        if (r.kind == Record::Kind::screenshot) ++f.shots;
        if (r.kind == Record::Kind::quit) f.complete = true;
        if (r.kind == Record::Kind::now && r.number != tick) {
            tick = r.number;
            sinceTick = 0;
        }
        if (++sinceTick > maxCallsPerTick) return std::string("damaged: the clock stands still");
    }
    f.seconds = TickClock::startOf(tick);
    return std::nullopt;
}

} // namespace

std::variant<File, std::string> read(const std::vector<uint8_t>& bytes) {
    Reader in(bytes, 0);
    auto facts = readHeader(in, bytes);
    if (const auto* error = std::get_if<std::string>(&facts)) return *error;
    File f;
    f.facts = std::get<Facts>(facts);
    Inflater stream;
    for (int64_t n = 1; in.left() > 0; ++n)
        if (auto error = readBlock(in, stream, n, f.body)) return *error;
    if (f.body.empty()) return std::string("holds no records");
    if (auto error = checkRecords(f)) return *error;
    return f;
}

std::variant<File, std::string> load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot be opened");
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (in.bad()) return std::string("cannot be read");
    return read(bytes);
}

Replay::File loadOrExit(const std::string& path) {
    auto loaded = Replay::load(path);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "kiv-tesmarok: %s: %s\n", path.c_str(), error->c_str());
        std::exit(2);
    }
    return std::move(std::get<Replay::File>(loaded));
}

} // namespace Replay
