// TickClock.h — the machine's clock of sixtieths of a second, as every part counts it: the
// toolbox's tick count, the game's clock seed, a recording's ticks and the hosts' pacing.
// One rule throughout: a moment belongs to the tick it falls in, rounded down from the
// tick's start; a tick is told by its start or, where a reading must stay inside the
// tick whatever the rounding, by its middle.
//
//   const int64_t tick = TickClock::ticksIn(now - start);  // 0 for the first 1/60 s
//   const double reading = start + TickClock::middleOf(tick);
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace TickClock {

inline constexpr int64_t ticksPerSecond = 60;
inline constexpr double rate = static_cast<double>(ticksPerSecond);

// The tick a moment `seconds` after the clock's start falls in. A moment beyond what a
// 64-bit count holds (a crafted or damaged recording's clock) is held at its end, and a
// reading that is no number is tick 0: never a conversion the language leaves undefined.
inline int64_t ticksIn(double seconds) {
    constexpr double beyond = 0x1p63; // the first tick the count cannot hold
    const double ticks = std::floor(seconds * rate);
    if (std::isnan(ticks)) return 0;
    if (ticks >= beyond) return INT64_MAX;
    if (ticks < -beyond) return INT64_MIN;
    return static_cast<int64_t>(ticks);
}

// Seconds from the clock's start to the start and to the middle of a tick. The start of a
// tick may read back as the tick before (it is a rounded sixtieth); the middle never does.
inline double startOf(int64_t tick) { return static_cast<double>(tick) / rate; }
inline double middleOf(int64_t tick) { return (static_cast<double>(tick) + 0.5) / rate; }

// Seconds from a moment to the start of the tick after its own.
inline double untilNextTick(double seconds) {
    const double ticks = seconds * rate;
    return (std::floor(ticks) + 1.0 - ticks) / rate;
}

} // namespace TickClock
