// Screen.h — the one 512 × 342 one-bit frame buffer, in the classic screen's layout:
// 64 bytes per row, top row first, most significant bit leftmost, 1 = black.
//
// Every change goes through draw(): lock, change the bytes, add one to changeCount,
// unlock. Other threads read the picture only through snapshot().
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "quickdraw/Geometry.h"

class Screen {
public:
    static constexpr int64_t width = 512;
    static constexpr int64_t height = 342;
    static constexpr int64_t rowBytes = 64;
    static constexpr int64_t byteCount = rowBytes * height;     // 21,888
    static constexpr int64_t lastBitIndex = width * height - 1; // 175,103

    using Bits = std::array<uint8_t, byteCount>;

    struct Snapshot {
        Bits bytes;
        int64_t changeCount;
    };

    Screen() { bytes_.fill(0); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Runs body(bytes) under the lock, then counts one change, even when the body
    // changed nothing.
    template <typename Body> decltype(auto) draw(Body&& body) {
        std::lock_guard<std::mutex> guard(lock_);
        struct CountOnExit {
            int64_t& count;
            ~CountOnExit() { count = static_cast<int64_t>(static_cast<uint64_t>(count) + 1); }
        } countOnExit{changeCount_};
        return body(bytes_);
    }

    Snapshot snapshot() const;
    // Copies the picture into a caller's buffer (no allocation); returns the change count.
    int64_t snapshot(Bits& into) const;
    int64_t changeCount() const;

    // False off the screen, without taking the lock.
    bool pixel(int64_t h, int64_t v) const;
    // "#" black, "." white or off the screen; one string per row.
    std::vector<std::string> dump(const Rect& rect) const;

private:
    mutable std::mutex lock_;
    Bits bytes_;
    int64_t changeCount_ = 0;
};

// Bit-index helpers for writers that hold the lock. An index outside the screen is
// skipped: the last guard behind every writer's own clipping.
namespace screenbits {

inline int64_t index(int64_t h, int64_t v) { return v * Screen::width + h; }
inline bool valid(int64_t i) { return i >= 0 && i <= Screen::lastBitIndex; }
inline uint8_t mask(int64_t i) { return static_cast<uint8_t>(0x80u >> (i & 7)); }

inline void set(Screen::Bits& b, int64_t i) {
    if (valid(i)) b[static_cast<size_t>(i >> 3)] |= mask(i);
}
inline void clear(Screen::Bits& b, int64_t i) {
    if (valid(i)) b[static_cast<size_t>(i >> 3)] &= static_cast<uint8_t>(~mask(i));
}
inline void flip(Screen::Bits& b, int64_t i) {
    if (valid(i)) b[static_cast<size_t>(i >> 3)] ^= mask(i);
}
inline bool test(const Screen::Bits& b, int64_t i) {
    return valid(i) && (b[static_cast<size_t>(i >> 3)] & mask(i)) != 0;
}
// Sets the pixel when black is true, clears it otherwise.
inline void put(Screen::Bits& b, int64_t i, bool black) {
    if (black)
        set(b, i);
    else
        clear(b, i);
}

// Sets (black) or clears the pixels h0..h1-1 of row v, whole bytes at a time; the
// caller has clipped the span to the screen.
inline void fillSpan(Screen::Bits& b, int64_t v, int64_t h0, int64_t h1, bool black) {
    if (h0 >= h1) return;
    uint8_t* row = b.data() + v * Screen::rowBytes;
    const int64_t firstByte = h0 >> 3;
    const int64_t lastByte = (h1 - 1) >> 3;
    const uint8_t headMask = static_cast<uint8_t>(0xFFu >> (h0 & 7));
    const uint8_t tailMask = static_cast<uint8_t>(0xFFu << (7 - ((h1 - 1) & 7)));
    auto apply = [&](int64_t i, uint8_t m) {
        row[i] = black ? static_cast<uint8_t>(row[i] | m) : static_cast<uint8_t>(row[i] & ~m);
    };
    if (firstByte == lastByte) {
        apply(firstByte, static_cast<uint8_t>(headMask & tailMask));
        return;
    }
    apply(firstByte, headMask);
    for (int64_t i = firstByte + 1; i < lastByte; ++i) row[i] = black ? 0xFF : 0x00;
    apply(lastByte, tailMask);
}

} // namespace screenbits
