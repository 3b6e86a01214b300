// Counts every operator new of the process, so a benchmark can tell what loading asks of the
// heap. The benchmarks run on one thread; plain counters keep the count nearly free.
#include <cstdlib>
#include <new>

#include "bench_drive.h"

namespace {
TAllocationCount counted;
}  // namespace

TAllocationCount AllocationsSoFar() noexcept {
    return counted;
}

void* operator new(std::size_t size) {
    ++counted.Calls;
    counted.Bytes += size;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
