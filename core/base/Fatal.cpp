// Fatal.cpp — the one way the core stops on a programming error.
#include "base/Fatal.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void ktFatal(const std::string& message) {
    const std::string line = "kiv-tesmarok: fatal: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::abort();
}
