// Wire.h — the recording's smallest pieces on the wire: little-endian integers, varints
// (seven bits a byte, low first), zigzag for signed numbers, and a reader of a byte
// string that never moves past its end. The record codec and the file frame are built
// of these (docs/replay-format.md).
//
//   std::vector<uint8_t> out;  Wire::putVarint(out, Wire::zigzag(-3));
//   Wire::Reader in(out);  uint64_t n;  in.varint(n);  Wire::unzigzag(n) == -3
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace Wire {

inline uint64_t zigzag(int64_t n) {
    return (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63);
}
inline int64_t unzigzag(uint64_t n) {
    return static_cast<int64_t>(n >> 1) ^ -static_cast<int64_t>(n & 1);
}

// The double's bits and back, as memcpy, which every compiler of ours has.
inline uint64_t bitsOf(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}
inline double doubleOf(uint64_t bits) {
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void putVarint(std::vector<uint8_t>& out, uint64_t n);

template <typename Int> void putLittle(std::vector<uint8_t>& out, Int n) {
    for (size_t i = 0; i < sizeof(Int); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(n) >> (8 * i)));
}

// The one varint reader: bytes from `next` (false at the end) until one without its top
// bit; false when they end first or the number does not fit in 64 bits.
template <typename NextByte> bool varint(NextByte&& next, uint64_t& out) {
    out = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t b = 0;
        if (!next(b)) return false;
        out |= uint64_t{b & 0x7Fu} << shift;
        if ((b & 0x80) == 0) return shift < 63 || b <= 1;
    }
    return false;
}

// Reads bytes front to back; every read past the end fails without moving.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes, size_t at = 0) : bytes_(bytes), at_(at) {}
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
        return Wire::varint([this](uint8_t& b) { return byte(b); }, out);
    }
    // The next n bytes, in place.
    bool bytes(size_t n, std::span<const uint8_t>& out) {
        if (left() < n) return false;
        out = bytes_.subspan(at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_;
};

} // namespace Wire
