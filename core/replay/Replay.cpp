// Replay.cpp — the recording file's frame: its header and blocks, written and read.
#include "replay/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "replay/Deflate.h"
#include "replay/Wire.h"

namespace Replay {

namespace {

// The bytes a sync flush ends with, which version 2 leaves out of the file.
constexpr uint8_t flushTail[4] = {0x00, 0x00, 0xFF, 0xFF};

uint32_t crcOf(const uint8_t* bytes, size_t size) { return crc32Of(bytes, size); }

// "kiv-tesmarok 1.0" and "kiv-tesmarok 1.0.0" name one version: trailing ".0"s say
// nothing more.
std::string withoutTrailingZeros(std::string name) {
    while (name.size() > 2 && name.ends_with(".0")) name.resize(name.size() - 2);
    return name;
}

} // namespace

// Gives a warning and not an error: loadOrExit prints it and still returns the recording.
std::optional<std::string> versionNote(const Facts& facts) {
    if (withoutTrailingZeros(facts.program) == withoutTrailingZeros(programVersion))
        return std::nullopt;
    return "recorded by " + facts.program + ", this is " + programVersion +
           "; a changed game may lose sync";
}

// --- Writing ---

std::vector<uint8_t> header(const Facts& facts) {
    std::vector<uint8_t> out(std::begin(magic), std::end(magic));
    Wire::putLittle(out, formatVersion);
    std::vector<uint8_t> body;
    Wire::putLittle(body, static_cast<uint16_t>(facts.width));
    Wire::putLittle(body, static_cast<uint16_t>(facts.height));
    Wire::putLittle(body, static_cast<uint16_t>(facts.ticksPerSecond));
    Wire::putLittle(body, facts.startedAt);
    const size_t nameLength = std::min<size_t>(facts.program.size(), 255);
    body.push_back(static_cast<uint8_t>(nameLength));
    body.insert(body.end(), facts.program.begin(),
                facts.program.begin() + static_cast<std::ptrdiff_t>(nameLength));
    Wire::putLittle(out, static_cast<uint16_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    Wire::putLittle(out, crcOf(out.data(), out.size()));
    return out;
}

// One stream packs every block, and read() unpacks them all through one stream, so blocks must
// stand in the file in the order they were packed, with none dropped.
BlockWriter::BlockWriter() : stream_(std::make_unique<DeflateStream>()) {}
// Defined here, where DeflateStream is a complete type that unique_ptr can delete.
BlockWriter::~BlockWriter() = default;

std::vector<uint8_t> BlockWriter::block(const std::vector<uint8_t>& body) {
    if (body.empty()) return {};
    std::vector<uint8_t> packed = stream_->pack(body);
    // Every sync flush ends with the same four bytes; the file leaves them out.
    const size_t packedSize = packed.size() - sizeof flushTail;
    std::vector<uint8_t> out;
    Wire::putVarint(out, body.size());
    Wire::putVarint(out, packedSize);
    Wire::putLittle(out, crcOf(body.data(), body.size()));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    return out;
}

// --- Reading ---

namespace {

// Reads a little-endian integer from the source.
template <typename Int> bool takeLittle(Source& in, Int& out) {
    std::vector<uint8_t> bytes;
    if (!in.take(sizeof(Int), bytes)) return false;
    Wire::Reader r(bytes);
    return r.little(out);
}

bool takeVarint(Source& in, uint64_t& out) {
    std::vector<uint8_t> one;
    return Wire::varint(
        [&](uint8_t& b) {
            if (!in.take(1, one)) return false;
            b = one[0];
            return true;
        },
        out);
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
    Wire::Reader lengths(fixed);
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
    Wire::Reader body(header, seen.size() + fixed.size());
    Facts f;
    uint16_t width = 0, height = 0, tps = 0;
    uint8_t nameLength = 0;
    std::span<const uint8_t> name;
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
    // These limits come first so that the product and the sum below work on bounded numbers, and
    // before any packed byte is read.
    if (size > maxBlockBytes || packedSize > maxBlockBytes) return which + " is too large";
    // Deflate packs at most 1,032 bytes into one: a larger claim is damage.
    if (size > packedSize * 1032 + 64) return which + " is damaged (its lengths)";
    // Bounds all blocks together, since many small files' worth of packed data can unpack to far
    // more.
    if (body.size() + size > maxBodyBytes) return which + " is too large (too much in all)";
    std::vector<uint8_t> packed;
    if (!in.take(packedSize, packed)) return which + " is cut off";
    // BlockWriter::block dropped these bytes, and the inflater needs them to bring out the end of
    // the block. Format 1 keeps them in the file.
    if (version >= 2) packed.insert(packed.end(), std::begin(flushTail), std::end(flushTail));
    const size_t at = body.size();
    // Appends to `body`, so after a failure here or at the checksum it may hold part of the block;
    // read() cuts it back.
    if (!stream.unpack(packed, size, body)) return which + " is damaged (it does not unpack)";
    if (crcOf(body.data() + at, size) != crc) return which + " is damaged (checksum)";
    return std::nullopt;
}

// A byte string as a source.
class MemorySource : public Source {
public:
    explicit MemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool take(size_t n, std::vector<uint8_t>& out) override {
        // A short take still gives the bytes there are and returns false; readHeader uses them to
        // judge the magic.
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
        // Bounded by the size measured at opening, so a large claim allocates no more than the
        // file holds.
        const size_t want = std::min<uint64_t>(n, size_ - at_);
        out.resize(want);
        in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(want));
        // Fewer bytes can arrive than asked for, if the file shrank or the read failed, so the
        // length follows what really came.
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
    for (int64_t n = 1; !in.atEnd(); ++n) {
        const uint64_t blockAt = in.offset();
        const size_t bodyAt = f.body.size();
        if (auto damage = readBlock(in, f.format, stream, n, f.body)) { // the blocks before it play
            f.body.resize(bodyAt);
            f.damage = leftOut(*damage, in.size() - blockAt);
            break;
        }
        ++f.blocks;
    }
    if (f.body.empty())
        return f.damage.empty() ? std::string("holds no records") : "damaged: " + f.damage;
    return f;
}

std::variant<File, std::string> read(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes);
    return read(source);
}

// Only a regular file is read, and only as far as it goes on being a recording: a
// directory, a device or a pipe is refused before a byte of it is read.
std::variant<File, std::string> load(const std::string& text) {
    namespace fs = std::filesystem;
    // The text is UTF-8 (a command line, a file name the desktop made); a path's own
    // narrow text need not be (on Windows it is the system's code page).
    const fs::path path(std::u8string(text.begin(), text.end()));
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

} // namespace Replay
