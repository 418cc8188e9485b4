// Geometry.h — the value types every drawing call speaks in: Point, Rect, Pat and Style.
//
// Coordinates are signed 64-bit, v grows downwards. Records store v first, but the
// constructors take the horizontal coordinate first, as the classic toolbox did:
// Point(h, v), Rect(left, top, right, bottom).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

struct Point {
    int64_t v = 0;
    int64_t h = 0;

    constexpr Point() = default;
    constexpr Point(int64_t h_, int64_t v_) : v(v_), h(h_) {}

    static constexpr Point zero() { return Point(); }
    constexpr bool operator==(const Point&) const = default;
};

// Half-open: rows top..bottom-1, columns left..right-1. (The cursor pin is the one
// rectangle read with inclusive bottom and right; the toolbox says so where it pins.)
struct Rect {
    int64_t top = 0;
    int64_t left = 0;
    int64_t bottom = 0;
    int64_t right = 0;

    constexpr Rect() = default;
    constexpr Rect(int64_t left_, int64_t top_, int64_t right_, int64_t bottom_)
        : top(top_), left(left_), bottom(bottom_), right(right_) {}

    static constexpr Rect zero() { return Rect(); }
    constexpr int64_t width() const { return right - left; }
    constexpr int64_t height() const { return bottom - top; }
    constexpr Rect insetBy(int64_t dh, int64_t dv) const {
        return Rect(left + dh, top + dv, right - dh, bottom - dv);
    }
    constexpr bool contains(Point p) const {
        return top <= p.v && p.v < bottom && left <= p.h && p.h < right;
    }
    constexpr bool isEmpty() const { return top >= bottom || left >= right; }
    // Not normalised: rects that do not overlap give an empty rect whose bottom may
    // lie above its top.
    constexpr Rect intersection(const Rect& r) const {
        return Rect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                    std::min(bottom, r.bottom));
    }
    constexpr Rect offsetBy(Point origin) const {
        return Rect(left + origin.h, top + origin.v, right + origin.h, bottom + origin.v);
    }
    constexpr bool operator==(const Rect&) const = default;
};

enum class Pat { white, black, gray };

// A set of text-style flags held in its raw value.
struct Style {
    int64_t rawValue = 0;

    constexpr Style() = default;
    constexpr explicit Style(int64_t raw) : rawValue(raw) {}
    constexpr Style(std::initializer_list<Style> members) {
        for (Style m : members) rawValue |= m.rawValue;
    }

    static const Style bold;
    static const Style italic;
    static const Style underline;
    static const Style outline;
    static const Style shadow;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(Style s) const { return (rawValue & s.rawValue) == s.rawValue; }
    constexpr bool isSubset(Style of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(Style of) const { return of.isSubset(*this); }
    constexpr void insert(Style s) { rawValue |= s.rawValue; }
    constexpr void remove(Style s) { rawValue &= ~s.rawValue; }
    constexpr Style operator|(Style s) const { return Style(rawValue | s.rawValue); }
    constexpr Style operator&(Style s) const { return Style(rawValue & s.rawValue); }
    constexpr Style operator^(Style s) const { return Style(rawValue ^ s.rawValue); }
    constexpr Style operator-(Style s) const { return Style(rawValue & ~s.rawValue); }
    constexpr bool operator==(const Style&) const = default;
};

inline constexpr Style Style::bold{1};
inline constexpr Style Style::italic{2};
inline constexpr Style Style::underline{4};
inline constexpr Style Style::outline{8};
inline constexpr Style Style::shadow{16};

template <> struct std::hash<Point> {
    size_t operator()(const Point& p) const noexcept {
        return std::hash<int64_t>()(p.v) * 31 + std::hash<int64_t>()(p.h);
    }
};

template <> struct std::hash<Rect> {
    size_t operator()(const Rect& r) const noexcept {
        size_t x = std::hash<int64_t>()(r.top);
        for (int64_t f : {r.left, r.bottom, r.right}) x = x * 31 + std::hash<int64_t>()(f);
        return x;
    }
};
