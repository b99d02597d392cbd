/*
 * Counts heap allocations by sending allocating calls through noteAllocation(), which adds to a
 * per-thread total only while that thread is armed. A ScopedAllocationCounter zeroes and arms the
 * total when built and disarms it when destroyed, and getCount() reads it in between. Preprocessor
 * switches pick one of three arrangements: the sanitizer's hook, replaced operator new plus
 * replaced C functions on glibc, or replaced operator new alone elsewhere. Where functions are
 * replaced, the releasing ones must hand memory back to the same C library allocator that supplied
 * it.
 */
#include "tests/support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// A sanitizer owns malloc and operator new itself; replacing them as well makes the sanitized
// programs crash before main. There the counter steps aside and listens to the sanitizer's own
// allocation hook instead, which sees every form the replacements below see.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZELVANE_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZELVANE_COUNT_THROUGH_SANITIZER 1
 #endif
#endif

#ifndef ZELVANE_COUNT_THROUGH_SANITIZER
 #define ZELVANE_COUNT_THROUGH_SANITIZER 0
#endif

#if ZELVANE_COUNT_THROUGH_SANITIZER
 #define ZELVANE_COUNT_C_ALLOCATIONS 0
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
#elif defined(__GLIBC__)
 #include <cerrno>
 #define ZELVANE_COUNT_C_ALLOCATIONS 1
// The C library's own entry points, declared by hand. The replacements below forward to these,
// because calling malloc from inside the replaced malloc would recurse without end.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#else
 // With no such entry points to forward to, the C functions stay as they are, so only operator new
 // is counted and direct malloc calls go unseen.
 #define ZELVANE_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
// Constant-initialised, so reading them never allocates, even from inside malloc.
thread_local bool countingArmed = false;
// Each thread has its own total, so the increment needs no lock or atomic. The value outlives a
// counter and stays until the next one on this thread resets it.
thread_local long allocationCount = 0;

// The replacements call this before they try to allocate, so a request that then fails for lack of
// memory still counts.
inline void noteAllocation() noexcept
{
    if (countingArmed)
        ++allocationCount;
}

#if ! ZELVANE_COUNT_THROUGH_SANITIZER
// The allocator behind operator new. On glibc it goes straight to the C library so that one
// call of operator new is counted once, not again by the malloc replacement below.
inline void* rawAllocate (std::size_t size) noexcept
{
    // malloc (0) may return null, which the callers would take for exhausted memory, while
    // operator new must give a non-null pointer even for size 0. Asking for one byte settles both.
    if (size == 0)
        size = 1;

   #if ZELVANE_COUNT_C_ALLOCATIONS
    return __libc_malloc (size);
   #else
    return std::malloc (size);
   #endif
}

inline void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept
{
    if (size == 0)
        size = 1;

    // posix_memalign refuses alignments smaller than a pointer, yet aligned new may ask for one.
    // With 8-byte pointers a request for 4 is raised to 8, which satisfies it as well.
    if (alignment < sizeof (void*))
        alignment = sizeof (void*);

   #if ZELVANE_COUNT_C_ALLOCATIONS
    return __libc_memalign (alignment, size);
   #else
    void* result = nullptr;
    // Failure comes back as an error code here, so it is turned into null to let the callers test
    // both branches the same way.
    return posix_memalign (&result, alignment, size) == 0 ? result : nullptr;
   #endif
}

inline void rawFree (void* pointer) noexcept
{
   #if ZELVANE_COUNT_C_ALLOCATIONS
    __libc_free (pointer);
   #else
    std::free (pointer);
   #endif
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();

    if (auto* result = rawAllocate (size))
        return result;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* result = rawAllocateAligned (size, static_cast<std::size_t> (alignment)))
        return result;

    throw std::bad_alloc();
}

// Passes a null result on instead of throwing, as the nothrow forms of operator new require; an
// exception leaving this noexcept function would end the program.
void* allocateOrNull (std::size_t size) noexcept
{
    noteAllocation();
    return rawAllocate (size);
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    return rawAllocateAligned (size, static_cast<std::size_t> (alignment));
}
#endif
} // namespace

#if ZELVANE_COUNT_THROUGH_SANITIZER
namespace
{
void onSanitizerAllocation (const volatile void*, std::size_t) { noteAllocation(); }
// Releases are not counted; this exists because the hooks are installed as a pair.
void onSanitizerFree (const volatile void*) {}

// Installed once, before main; the hook only counts while a counter is armed on its thread.
[[maybe_unused]] const int sanitizerHookInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerAllocation, onSanitizerFree);
} // namespace
#endif

namespace zelvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
{
    // Reset before arming, so that the total starts at zero whatever an earlier counter on this
    // thread left behind.
    allocationCount = 0;
    countingArmed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    countingArmed = false;
}

long ScopedAllocationCounter::getCount() const
{
    return allocationCount;
}
} // namespace zelvane::test

//==============================================================================
#if ! ZELVANE_COUNT_THROUGH_SANITIZER
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, alignment); }

// Every form of delete ends in rawFree: size and alignment are not needed, since memory from the
// aligned path is released by the same free as plain memory.
void operator delete (void* pointer) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer) noexcept { rawFree (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { rawFree (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { rawFree (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { rawFree (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { rawFree (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { rawFree (pointer); }
#endif

//==============================================================================
#if ZELVANE_COUNT_C_ALLOCATIONS
// The framework's buffers (HeapBlock) call malloc and friends directly; these replacements
// count them too and hand the work to the C library's own allocator.
extern "C"
{
void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    // The product of count and size is not formed here; the C library's calloc checks it for
    // overflow.
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    // Each call counts as one allocation, even when the block is resized in place and no new
    // memory is handed out.
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 24 & 23 is
    // 16 and is refused. Zero already fails the size test. A refused call returns before it is
    // counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    noteAllocation();
    auto* memory = __libc_memalign (alignment, size);

    // On failure *result is left untouched and the error is the return value; errno is not how
    // this function reports.
    if (memory == nullptr)
        return ENOMEM;

    *result = memory;
    return 0;
}

// Adds nothing to the total, but has to be replaced together with malloc so that both ends of a
// block's life use one allocator.
void free (void* pointer) noexcept
{
    __libc_free (pointer);
}
}
#endif
