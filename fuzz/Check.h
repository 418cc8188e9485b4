// Check.h — what the fuzz targets share: a property that must hold, and a reader that
// takes the input apart byte by byte.
//
// A broken property prints what broke and aborts, which libFuzzer reports as a crash
// and keeps the input for replay.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

inline void fuzzCheck(bool holds, const std::string& property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property.c_str());
    std::abort();
}

// Hands out the input's bytes in order; past the end every byte reads as 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }
    uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::span<const uint8_t> rest() const { return bytes_.subspan(std::min(at_, bytes_.size())); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};
