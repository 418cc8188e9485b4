// Deflate.h — the one zlib stream that runs through a recording's blocks: each body
// packed and ended with a sync flush, and unpacked again in order. The desktop and the
// headless program use zlib (ZlibDeflate.cpp); the browser builds bring their own.
//
//   DeflateStream out;  auto packed = out.pack(body);      // ends in 00 00 FF FF
//   InflateStream in;   bool ok = in.unpack(packed, body.size(), into);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Replay {

class DeflateStream {
public:
    DeflateStream();
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    // The body packed at level 9 and flushed to a byte boundary (Z_SYNC_FLUSH).
    std::vector<uint8_t> pack(const std::vector<uint8_t>& body);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class InflateStream {
public:
    InflateStream();
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    // Unpacks all of `packed` into exactly `size` more bytes at the end of `body`;
    // false when it does not unpack to exactly that.
    bool unpack(const std::vector<uint8_t>& packed, size_t size, std::vector<uint8_t>& body);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The CRC-32 of zlib, PNG and gzip.
uint32_t crc32Of(const uint8_t* bytes, size_t size);

} // namespace Replay
