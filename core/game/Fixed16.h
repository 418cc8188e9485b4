// Fixed16.h — narrowing helpers for the game's 16-bit and 32-bit machine arithmetic.
//
// The game computes in 64-bit integers and narrows exactly where the machine it models
// kept only 16 or 32 bits: a multiply of two 16-bit words, a divide by a 16-bit word, a
// sum held in a 32-bit register.
#pragma once

#include <cstdint>

// The low 16 bits as an unsigned word.
constexpr uint16_t low16(int64_t value) {
    return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu);
}

// The low 16 bits read as a signed word.
constexpr int16_t asSigned16(int64_t value) { return static_cast<int16_t>(low16(value)); }

// Ticks counted since something began: an explosion, a flight, the bonus count. Nothing
// the game times lasts this long (the slowest ICBM lands under 3,000 ticks after its
// launch, an explosion ends at 280). A longer count comes only from one pass catching up
// a stall of the whole program; it is held here, so that its 16-bit reads neither wrap
// nor overflow and whatever it times ends in that pass.
constexpr int64_t longestTiming = 4096;
constexpr int64_t heldTicks(int64_t ticks) { return ticks < longestTiming ? ticks : longestTiming; }

// The low 32 bits read as a signed long.
constexpr int32_t asSigned32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}
