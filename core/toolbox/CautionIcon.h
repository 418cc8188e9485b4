// CautionIcon.h — the 32 × 32 alert icon of the score-file error dialog: one 32-bit word
// per row, top row first, most significant bit leftmost, a set bit black.
#pragma once

#include <array>
#include <cstdint>

// clang-format off
inline constexpr std::array<uint32_t, 32> cautionIcon = {
    0xFFFFFFFF, 0x807FFFFF, 0x807FFFFF, 0x807FFFFF, 0x807FFFFF, 0x807F807F, 0x887E001F, 0x887C000F,
    0x88780007, 0x80783F07, 0x80707F83, 0x8070FFC3, 0x8070E1C3, 0x8070E1C3, 0x807001C3, 0x807003C3,
    0x80700783, 0x80700F03, 0x80701E03, 0x80701C03, 0x87F01C03, 0x81F00003, 0x81F01C07, 0x81F01C07,
    0x81F01C0F, 0x81E0001F, 0x8F80007F, 0x81FFFFFF, 0x81FFFFFF, 0x81FFFFFF, 0x81FFFFFF, 0xFFFFFFFF,
};
// clang-format on
