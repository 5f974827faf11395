// Counts the bytes the whole test program asks of malloc and realloc while counting is on, so that a test can tell
// work that copies its result over and over from work that builds it once. Include it in one test file only; it
// replaces the C library's malloc and realloc for that program (not under AddressSanitizer, which has its own).
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void *__libc_malloc(size_t Size);
extern "C" void *__libc_realloc(void *Pointer, size_t Size);

namespace allocation
{

inline std::atomic<bool> Counting{false};
inline std::atomic<size_t> Bytes{0};

// The bytes asked for while Action runs; 0 where the counter is not available.
template <class TAction> size_t BytesAskedBy(TAction &&Action)
{
    Bytes = 0;
    Counting = true;
    Action();
    Counting = false;
    return Bytes;
}

} // namespace allocation

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *malloc(size_t Size) noexcept
{
    if (allocation::Counting.load(std::memory_order_relaxed))
        allocation::Bytes += Size;
    return __libc_malloc(Size);
}

extern "C" void *realloc(void *Pointer, size_t Size) noexcept
{
    if (allocation::Counting.load(std::memory_order_relaxed))
        allocation::Bytes += Size;
    return __libc_realloc(Pointer, Size);
}
#define CATALOG_COUNTS_ALLOCATIONS 1
#endif
