// Screen.cpp — snapshots and the diagnostic pixel readers of the frame buffer.
#include "quickdraw/Screen.h"

// Copies the picture and its change count out under one lock, so the two belong together, and
// reads single pixels for diagnostics.
Screen::Snapshot Screen::snapshot() const {
    Snapshot s;
    s.changeCount = snapshot(s.bytes);
    return s;
}

int64_t Screen::snapshot(Bits& into) const {
    std::lock_guard<std::mutex> guard(lock_);
    into = bytes_;
    return changeCount_;
}

int64_t Screen::changeCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return changeCount_;
}

bool Screen::pixel(int64_t h, int64_t v) const {
    // Checked per axis because the bit index alone would wrap: (512, 0) has the index of (0, 1).
    if (h < 0 || h >= width || v < 0 || v >= height) return false;
    std::lock_guard<std::mutex> guard(lock_);
    return screenbits::test(bytes_, screenbits::index(h, v));
}

// Each pixel takes the lock separately, so a dump made during drawing can mix two pictures.
std::vector<std::string> Screen::dump(const Rect& rect) const {
    std::vector<std::string> rows;
    for (int64_t v = rect.top; v < rect.bottom; ++v) {
        std::string row;
        for (int64_t h = rect.left; h < rect.right; ++h) row += pixel(h, v) ? '#' : '.';
        rows.push_back(std::move(row));
    }
    return rows;
}
