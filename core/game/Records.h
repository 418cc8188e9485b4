// Records.h — the small records the game keeps its objects in: missiles and bombs,
// explosions, cities, pictures and their shapes, tune rows and high-score entries.
//
// Moving objects live in fixed pools of these records inside Game (Game.h); none is
// created or destroyed while the game runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An ICBM, an interceptor or a smart bomb (bombs use the fields up to t).
struct Missile {
    int64_t x = 0, y = 0;         // the head
    int64_t x0 = 0, y0 = 0;       // launch point
    int64_t tx = 0, ty = 0;       // target point
    int64_t dx = 0, dy = 0;       // direction of flight
    int64_t dist = 0;             // ISqrt(dx * dx + dy * dy)
    int64_t speed = 0;            // vertical distance after t ticks is MulDiv(t, speed, dist)
    int64_t t = 0;                // ticks flown since launch
    int64_t lx = 0, ly = 0;       // tail: the first point of the trail now drawn
    int64_t tailx = 0, taily = 0; // head minus this is where the tail should be
    int64_t steep = 0;            // 1: the trail walk steps along y
    int64_t xstep = 0;            // step of the major coordinate, +-1
    int64_t ystep = 0;            // step of the minor coordinate, +-1
    int64_t inc2 = 0, inc1 = 0;   // Bresenham increments
    int64_t err = 0;              // Bresenham error at the tail
};

// An explosion.
struct Burst {
    int64_t x = 0, y = 0; // centre
    int64_t t = 0;        // ticks of explosion time since it started
    int64_t frame = 0;    // the frame now drawn, 0-17
    int64_t lethal = 0;   // non-zero: destroys what it touches
};

// One of a player's six cities; left and right bound what a falling object hits.
struct City {
    int64_t id = 0;    // 1-6
    int64_t left = 0;  // inclusive
    int64_t right = 0; // inclusive
    int64_t alive = 0; // 1 standing, 0 destroyed
};

using Cities = std::array<City, 6>;

// How a picture's bytes are laid out: bytes per row, width and height in pixels.
struct BitMapShape {
    int64_t rowBytes = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

// A one-bit picture: rows of rowBytes bytes, most significant bit leftmost, a set bit a
// pixel of the picture.
struct Image {
    std::vector<uint8_t> bytes;
};

// A row of a tune: ticks, then the notes of voices 0-3. Ticks 0 ends the tune.
using TuneRow = std::array<int64_t, 5>;
using Tune = std::vector<TuneRow>;

// The characters of a typed name that the name entry keeps for the table.
inline constexpr size_t nameCharactersKept = 19;

// An entry of the top-ten table.
struct HighScore {
    int64_t score = 0;
    std::string name;
};

using HighScoreTable = std::array<HighScore, 10>;
