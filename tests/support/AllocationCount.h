// AllocationCount.h — every heap allocation of a test or benchmark program counted, so
// that it can say what a piece of work cost in allocations (AllocationCount.cpp, linked
// into the program, replaces the global operator new; it is apart from its callers so
// that no compiler sees the two sides of new and delete together and misjudges them).
//
//   const int64_t before = allocationsSoFar();  work();  allocationsSoFar() - before
#pragma once

#include <cstdint>

int64_t allocationsSoFar();
