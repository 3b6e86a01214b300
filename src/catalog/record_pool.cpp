#include "catalog/record_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VESK_POISON(cell, size) ASAN_POISON_MEMORY_REGION(cell, size)
#define VESK_UNPOISON(cell, size) ASAN_UNPOISON_MEMORY_REGION(cell, size)
#else
#define VESK_POISON(cell, size) ((void)(cell), (void)(size))
#define VESK_UNPOISON(cell, size) ((void)(cell), (void)(size))
#endif

void* TRecordPool::Allocate() {
    if (free_ != nullptr) {
        TFreeCell* cell = free_;
        VESK_UNPOISON(cell, cellSize_);
        free_ = cell->Next;
        return cell;
    }
    if (fresh_ == freshEnd_) {
        // The first cell of a block links it to the one before, so every block stays in reach
        // (free cells may be poisoned, and are not looked through for pointers).
        auto* block = static_cast<std::byte*>(::operator new(cellSize_* kCellsPerBlock));
        static_cast<TFreeCell*>(static_cast<void*>(block))->Next = blocks_;
        blocks_ = static_cast<TFreeCell*>(static_cast<void*>(block));
        fresh_ = block + cellSize_;
        freshEnd_ = block + cellSize_ * kCellsPerBlock;
    }
    void* cell = fresh_;
    fresh_ += cellSize_;
    return cell;
}

void TRecordPool::Free(void* cell) noexcept {
    if (cell == nullptr)
        return;
    auto* freed = static_cast<TFreeCell*>(cell);
    freed->Next = free_;
    free_ = freed;
    // A record used after its destruction is then caught as it would be on the heap.
    VESK_POISON(cell, cellSize_);
}
