// NoDesktop.cpp — the process entry point of a kiv-tesmarok built without SDL2: the
// snapshot runner for "--snapshot DIR"; asked for the desktop, it says it has none.
#include <cstdio>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"

namespace {
// The status of a program asked for what it was built without, as for a bad usage.
constexpr int noDesktopStatus = 2;

int refuseDesktop(const ReplayOptions&, const DesktopAids&) {
    std::fputs("kiv-tesmarok: this build has no desktop (it was built without SDL2); "
               "only --snapshot DIR runs\n",
               stderr);
    return noDesktopStatus;
}
} // namespace

int main(int argc, char** argv) {
    return programEntry(std::vector<std::string>(argv, argv + argc), refuseDesktop);
}
