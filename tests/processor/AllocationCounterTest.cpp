#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace
{
// Keeps the optimiser from dropping a paired new/delete.
void* volatile sink = nullptr;
}

TEST (AllocationCounter, CountsEveryFormOnThisThreadOnly)
{
    zelvane::test::ScopedAllocationCounter counter;
    EXPECT_EQ (counter.getCount(), 0);

    auto* single = new int (3);
    sink = single;
    delete single;
    auto* array = new float[16];
    sink = array;
    delete[] array;
    auto* nothrowed = new (std::nothrow) double (1.0);
    sink = nothrowed;
    delete nothrowed;

    struct alignas (64) Wide { float lanes[16]; };
    auto* wide = new Wide();
    sink = wide;
    delete wide;
    EXPECT_EQ (counter.getCount(), 4);

    // The framework's buffers use the C allocator directly.
    juce::HeapBlock<float> block (256);
    sink = block.get();
    EXPECT_GE (counter.getCount(), 5);

    const auto before = counter.getCount();
    std::thread other ([] { sink = std::make_unique<int[]> (100).get(); });
    other.join();
    // Starting a thread may allocate here (its state), but the other thread's work is not counted.
    EXPECT_LE (counter.getCount() - before, 2);
}

TEST (AllocationCounter, StopsCountingWhenDestroyed)
{
    long counted = 0;
    {
        zelvane::test::ScopedAllocationCounter counter;
        counted = counter.getCount();
    }
    auto owned = std::make_unique<int> (1);
    zelvane::test::ScopedAllocationCounter fresh;
    EXPECT_EQ (counted, 0);
    EXPECT_EQ (fresh.getCount(), 0);
}
