// AllocationCount.h — every heap allocation of the benchmark program counted, so that a
// benchmark can say what its work cost in allocations (AllocationCount.cpp replaces the
// global operator new).
//
//   const int64_t before = allocationsSoFar();  work();  allocationsSoFar() - before
#pragma once

#include <cstdint>

int64_t allocationsSoFar();
