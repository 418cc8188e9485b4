// Sandbox.h — the walls around a verification: limits the forked child sets on itself
// before it becomes the verifier, and the system-call filter the verifier enters once
// it has read its recording, after which it can only compute, allocate memory, write
// to the pipes it holds and exit. Anything else ends it at once (SIGSYS).
//
//   (in the forked child)  Sandbox::limit(limits); execv(...);
//   (in the verifier)      read(0, ...); Sandbox::confine(); ... write(1, ...);
#pragma once

#include <cstdint>

namespace Sandbox {

struct Limits {
    int64_t cpuSeconds = 30;
    int64_t memoryBytes = int64_t{768} << 20; // address space
};

// Only async-signal-safe calls: for a child forked from a threaded server. Closes every
// descriptor above standard error, so no socket of the server's reaches the verifier.
void limit(const Limits& limits);

// Returns false when the kernel refuses the filter (the caller must then not go on).
bool confine();

} // namespace Sandbox
