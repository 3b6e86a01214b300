#pragma once

#include <cstddef>

// Memory for objects of one size, handed out and taken back in constant time, for records made
// by the thousand when a catalogue is read. The pool never gives its blocks back: the same cells
// serve the next catalogue read, and a program-wide pool must outlast every record, even one
// destroyed as the program ends. It holds only plain pointers, so it needs no destruction.
// For one thread only.
class TRecordPool {
  public:
    // cellSize is at least a pointer's size; align at most that of std::max_align_t.
    constexpr TRecordPool(size_t cellSize, size_t align) noexcept
        : cellSize_(RoundUp(cellSize < sizeof(void*) ? sizeof(void*) : cellSize, align)) {}

    // A cell of cellSize bytes; throws std::bad_alloc when memory is exhausted.
    void* Allocate();
    // Takes back a cell that Allocate gave.
    void Free(void* cell) noexcept;

    size_t CellSize() const noexcept { return cellSize_; }

  private:
    static constexpr size_t kCellsPerBlock = 1024;
    static constexpr size_t RoundUp(size_t size, size_t align) noexcept {
        return (size + align - 1) / align * align;
    }

    struct TFreeCell {
        TFreeCell* Next;
    };

    size_t cellSize_;
    TFreeCell* free_ = nullptr;
    TFreeCell* blocks_ = nullptr;
    // Cells of the newest block not yet handed out.
    std::byte* fresh_ = nullptr;
    std::byte* freshEnd_ = nullptr;
};
