#include "catalog/record_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

TEST(RecordPool, CellsDoNotOverlapAndFreedCellsServeAgain) {
    // A pool keeps its blocks for as long as the program runs, so it lives as long.
    static TRecordPool pool(56, 8);
    EXPECT_EQ(pool.CellSize(), 56u);
    // Past one block, so cells come from several.
    std::vector<void*> cells;
    for (int i = 0; i < 3000; ++i) {
        cells.push_back(pool.Allocate());
        std::memset(cells.back(), i & 0xFF, pool.CellSize());
    }
    std::vector<uintptr_t> starts;
    for (void* cell : cells) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cell) % 8, 0u);
        starts.push_back(reinterpret_cast<uintptr_t>(cell));
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i)
        ASSERT_GE(starts[i] - starts[i - 1], pool.CellSize());
    for (int i = 0; i < 3000; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(cells[static_cast<size_t>(i)]);
        ASSERT_EQ(bytes[0], i & 0xFF);
        ASSERT_EQ(bytes[pool.CellSize() - 1], i & 0xFF);
    }

    // Every other cell back, then as many again: the same cells, no new memory.
    std::set<void*> freed;
    for (size_t i = 0; i < cells.size(); i += 2) {
        pool.Free(cells[i]);
        freed.insert(cells[i]);
    }
    for (size_t i = 0; i < freed.size(); ++i)
        EXPECT_EQ(freed.count(pool.Allocate()), 1u);
    pool.Free(nullptr);
}

TEST(RecordPool, SmallCellsStillHoldThePoolsLinks) {
    static TRecordPool pool(1, 1);
    EXPECT_EQ(pool.CellSize(), sizeof(void*));
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}
