/*
 * Replaces the global operator new and delete so that a test can measure the most heap memory held
 * at once. Allocations raise a live total and a peak, and frees lower the total. A measure starts
 * by levelling the peak with the live total, and its result is the rise since then.
 */
#include "settings/alloc_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_start{0};
std::atomic<long long> g_peak{0};

void* counted_new(std::size_t size) {
    // malloc(0) may return null, which operator new must not do on success.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    // fetch_add returns the old total, so the size is added again. The usable size is counted
    // because a delete may know only the pointer and must subtract the same number.
    long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                     static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so the loop also ends once another thread has stored a
    // higher one.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void counted_delete(void* p) {
    if (!p) return;
    g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace miravel::test {

void start_alloc_peak() {
    g_start = g_live.load();
    g_peak = g_start.load();
}

std::size_t alloc_peak() { return static_cast<std::size_t>(g_peak.load() - g_start.load()); }

}  // namespace miravel::test
