// ZlibDeflate.cpp — the recording's deflate stream, by zlib.
#include <zlib.h>

#include "replay/Deflate.h"

namespace Replay {

// The zeroed z_stream matters: null allocator fields make zlib use its own allocation. zlib's
// internal state also points back at the z_stream, so it must stay at one address between init and
// end.
struct DeflateStream::State {
    z_stream z{};
    State() { deflateInit(&z, 9); }
    ~State() { deflateEnd(&z); }
};

DeflateStream::DeflateStream() : state_(std::make_unique<State>()) {}
DeflateStream::~DeflateStream() = default;

// The stream lives on between calls, so a body may refer back to earlier ones; the packed blocks
// must be unpacked in the same order, by one InflateStream.
std::vector<uint8_t> DeflateStream::pack(const std::vector<uint8_t>& body) {
    z_stream& z = state_->z;
    // Room for all of it: a sync flush adds a few bytes to deflate's own bound.
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(body.size())) + 16);
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_SYNC_FLUSH);
    // avail_out is the room left over: of 116 bytes with 70 unused, 46 are kept.
    packed.resize(packed.size() - z.avail_out);
    return packed;
}

struct InflateStream::State {
    z_stream z{};
    State() { inflateInit(&z); }
    ~State() { inflateEnd(&z); }
};

InflateStream::InflateStream() : state_(std::make_unique<State>()) {}
InflateStream::~InflateStream() = default;

// Appends to body, which ends up size bytes longer even when the result is false.
bool InflateStream::unpack(const std::vector<uint8_t>& packed, size_t size,
                           std::vector<uint8_t>& body) {
    z_stream& z = state_->z;
    const size_t at = body.size();
    body.resize(at + size + 1); // one byte more shows a block that unpacks too long
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    // Taken after the resize, which may have moved the buffer.
    z.next_out = body.data() + at;
    z.avail_out = static_cast<uInt>(size + 1);
    const int status = inflate(&z, Z_SYNC_FLUSH);
    // With size 100 there is room for 101 bytes, and exactly one must be left: two mean the block
    // was short, none that it was too long. Input left over also fails. Z_BUF_ERROR means no
    // progress was possible, which is fine only when nothing was expected.
    const bool whole = (status == Z_OK || (status == Z_BUF_ERROR && size == 0)) &&
                       z.avail_in == 0 && z.avail_out == 1;
    body.resize(at + size);
    return whole;
}

uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    return static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(size)));
}

} // namespace Replay
