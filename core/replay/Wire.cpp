// Wire.cpp — the varint writer.
#include "replay/Wire.h"

namespace Wire {

void putVarint(std::vector<uint8_t>& out, uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
}

} // namespace Wire
