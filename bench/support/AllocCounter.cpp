// Replaces the global allocation and deallocation operators with counting ones. Kept in
// its own file so no call site pairs an inlined malloc with a replaced delete.
#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counting and allocating happen in two helpers, one for default and one for explicit alignment,
// and each form of new forwards to one of them. Each form of delete only frees, so the shared
// counter never goes down and a caller gets the allocations of a stretch of code by subtracting
// two readings.
std::atomic<std::size_t> gCount{0};

// The count goes up before malloc runs, so a request that fails is counted too. A size of zero
// asks for one byte, because malloc(0) may return null, which would be taken here for running out
// of memory.
void* Allocate(std::size_t n) {
    gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    gCount.fetch_add(1, std::memory_order_relaxed);
    // With n = 20 and an alignment of 16, (20 + 15) / 16 * 16 gives 32. With n = 0 it gives 0, and
    // the call below then asks for one whole alignment unit.
    auto align = static_cast<std::size_t>(a);
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace bench {
// Relaxed order keeps the count exact across threads but orders no other memory.
std::size_t AllocCount() {
    return gCount.load(std::memory_order_relaxed);
}
}  // namespace bench

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The helper reports failure by throwing, which must be turned into null here: an exception
// leaving a noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released by plain free, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
