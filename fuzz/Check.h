// Check.h — a property a fuzz target checks: it must hold for every input.
//
// A broken property prints what broke and aborts, which libFuzzer reports as a crash
// and keeps the input for replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void fuzzCheck(bool holds, const std::string& property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property.c_str());
    std::abort();
}
