// The replaced global operator new and delete behind AllocCounter.h. Each form counts once and
// takes its memory from malloc (aligned_alloc for the aligned forms), so every delete is free.
#include "bench/common/AllocCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts each request for heap memory and then serves it. The new forms go through Allocate or
// AllocateAligned, which call Count before they try for memory, so a request that fails still
// counts. Count raises a per-thread and a process-wide total, which ThisThread and All read back.
// Both totals start from constants, before any constructor runs, so allocations made during static
// initialisation are kept in them.
std::atomic<int64_t> gAll{0};
thread_local int64_t tThisThread = 0;

void Count() noexcept {
    ++tThisThread;
    // Relaxed is enough: the addition is still atomic, and no other data is published through this
    // total.
    gAll.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
    // Outside the loop, so retries after a new-handler do not add to the count.
    Count();
    for (;;) {
        // malloc(0) may return null, which would look like exhaustion here; asking for one byte
        // keeps a zero-size new non-null.
        if (void* p = std::malloc(n ? n : 1)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        // The handler may free memory, install another handler or throw; if it returns, the
        // allocation is tried again.
        h();
    }
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
    Count();
    // Alignments below a pointer's size are raised to it. With a = 16, n = 20 then becomes (20 +
    // 15) / 16 * 16 = 32.
    const auto a = std::max<std::size_t>(static_cast<std::size_t>(al), sizeof(void*));
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t size = (n + a - 1) / a * a;
    for (;;) {
        // n = 0 rounds to 0, so one full alignment unit is requested instead.
        if (void* p = std::aligned_alloc(a, size ? size : a)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

}  // namespace

namespace bench::allocs {
int64_t ThisThread() noexcept {
    return tThisThread;
}
int64_t All() noexcept {
    return gAll.load(std::memory_order_relaxed);
}
}  // namespace bench::allocs

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function ends the program, so bad_alloc, or whatever the
    // handler throws, becomes null here.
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
void* operator new(std::size_t n, std::align_val_t al) {
    return AllocateAligned(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al) {
    return AllocateAligned(n, al);
}
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(n, al);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(n, al);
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
// The size is ignored, since free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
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
// Called by the language when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
