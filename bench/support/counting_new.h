#pragma once
// Counts the program's allocations: operator new replaced by malloc and a count, so free is its match.
// Include it in one file of a benchmark program only: it defines the program's global operators.
#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operator new is malloc underneath, so free is its match wherever the compiler sees it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qv::bench {
inline std::atomic<long> allocationCount{0};
}  // namespace qv::bench

void* operator new(std::size_t n) {
    qv::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
