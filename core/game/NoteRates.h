// NoteRates.h — the synthesizer rate of each note number of the game's tunes.
//
// Rates are 16.16 fixed point against the synthesizer's reference rate of 22254.54 Hz:
// a rate r sounds at r / 65536 × 22254.54 / 256 Hz.
#pragma once

#include <array>
#include <cstdint>

namespace Artwork {

// The rate of each note number of the tunes: 0 is silence, 1–88 the keys of a piano
// (note 1 about 27.5 Hz, note 49 about 440 Hz). Stored as the tunes were tuned, not computed.
// clang-format off
inline constexpr std::array<int64_t, 89> noteRate = {
    0,       20731,   21964,   23270,   24654,   26119,   27673,   29318,    //  0–7
    31062,   32909,   34866,   36939,   39136,   41463,   43928,   46540,    //  8–15
    49308,   52239,   55346,   58637,   62124,   65819,   69732,   73879,    // 16–23
    78272,   82926,   87856,   93081,   98616,   104479,  110693,  117275,   // 24–31
    124248,  131638,  139465,  147758,  156544,  165853,  175713,  186162,   // 32–39
    197233,  208959,  221387,  234550,  248497,  263276,  278931,  295516,   // 40–47
    313089,  331706,  351427,  372325,  394466,  417919,  442775,  469100,   // 48–55
    496994,  526553,  557862,  591032,  626178,  663412,  702855,  744650,   // 56–63
    788933,  835839,  885550,  938201,  993988,  1053107, 1115724, 1182065,  // 64–71
    1252357, 1326825, 1405711, 1489301, 1577867, 1671679, 1771101, 1876402,  // 72–79
    1987976, 2106214, 2231449, 2364131, 2504714, 2653651, 2811422, 2978602,  // 80–87
    3155734,                                                                 // 88
};
// clang-format on

} // namespace Artwork
