// AllocationCount.cpp — the global operator new, counting, over malloc.
#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> allocations{0};
} // namespace

int64_t allocationsSoFar() { return allocations.load(std::memory_order_relaxed); }

// The plain and the nothrow forms, whose memory the plain delete frees: both must come
// from malloc (a sanitizer's own nothrow new would not pair with free). The standard
// library's array forms call these; a sanitizer's pair with its own.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size) {
    if (void* p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
