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

namespace TickClock {

inline constexpr int64_t ticksPerSecond = 60;
inline constexpr double rate = static_cast<double>(ticksPerSecond);

// The tick a moment `seconds` after the clock's start falls in.
inline int64_t ticksIn(double seconds) { return static_cast<int64_t>(std::floor(seconds * rate)); }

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
