#pragma once

namespace zelvane::test
{
/** Counts the heap allocations made on the calling thread while it is alive.

    The test binaries replace the global operator new and delete (every standard form: plain,
    array, nothrow, aligned, sized) and, on glibc, the C allocation functions, so allocations
    made inside the framework (which uses malloc directly for its buffers) are seen as well.
    In a sanitizer build the replacements step aside (the sanitizer owns the allocator) and the
    counter listens to the sanitizer's allocation hook instead, with the same result.
    Only the thread that created the counter is counted; other threads never disturb the figure.
    Counters do not nest: create one at a time per thread. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations made on this thread since construction. */
    long getCount() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};
} // namespace zelvane::test
