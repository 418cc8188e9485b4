// main.cpp — the process entry point of kiv-tesmarok.
#include <cstdio>
#include <string>
#include <vector>

#include "headless/ProgramEntry.h"

namespace {
int startDesktop(const std::vector<std::string>&) {
    std::fputs("kiv-tesmarok: the desktop game is not built yet; try --snapshot DIR\n", stderr);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    return programEntry(std::vector<std::string>(argv, argv + argc), startDesktop);
}
