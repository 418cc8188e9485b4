// PakoDeflate.cpp — the recording's deflate stream in the browser builds, which have no
// zlib: pako (a port of zlib to JavaScript, web/deflate.js) does the work, one stream
// object in JavaScript for each C++ stream.
#include <emscripten.h>

#include <array>

#include "replay/Deflate.h"

namespace {

EM_JS(int, deflateOpen, (), { return Module.ktDeflate.open(); });
EM_JS(int, deflatePack, (int id, const uint8_t* body, int size),
      { return Module.ktDeflate.pack(id, body, size); });
EM_JS(void, deflateTake, (int id, uint8_t* out), { Module.ktDeflate.take(id, out); });
EM_JS(int, inflateOpen, (), { return Module.ktInflate.open(); });
EM_JS(int, inflateUnpack, (int id, const uint8_t* packed, int size, uint8_t* out, int outSize),
      { return Module.ktInflate.unpack(id, packed, size, out, outSize); });
EM_JS(void, streamClose, (int id), { Module.ktDeflate.close(id); });

} // namespace

namespace Replay {

struct DeflateStream::State {
    int id = deflateOpen();
    ~State() { streamClose(id); }
};

DeflateStream::DeflateStream() : state_(std::make_unique<State>()) {}
DeflateStream::~DeflateStream() = default;

std::vector<uint8_t> DeflateStream::pack(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> packed(
        static_cast<size_t>(deflatePack(state_->id, body.data(), static_cast<int>(body.size()))));
    deflateTake(state_->id, packed.data());
    return packed;
}

struct InflateStream::State {
    int id = inflateOpen();
    ~State() { streamClose(id); }
};

InflateStream::InflateStream() : state_(std::make_unique<State>()) {}
InflateStream::~InflateStream() = default;

bool InflateStream::unpack(const std::vector<uint8_t>& packed, size_t size,
                           std::vector<uint8_t>& body) {
    const size_t at = body.size();
    body.resize(at + size + 1); // one byte more shows a block that unpacks too long
    const int got = inflateUnpack(state_->id, packed.data(), static_cast<int>(packed.size()),
                                  body.data() + at, static_cast<int>(size + 1));
    body.resize(at + size);
    return got == static_cast<int>(size);
}

// Zlib's CRC-32, bit by bit from a table made once.
uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace Replay
