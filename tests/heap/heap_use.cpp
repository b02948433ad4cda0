/*
 * Replaces the program's global operator new and delete so that blocks passing through them move
 * shared atomic counters by their usable size, and measures a piece of work as the change in those
 * counters.
 */
#include "heap_use.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> heldBytes{0};
std::atomic<size_t> peakBytes{0};
std::atomic<size_t> allocatedBytes{0};

void noteAllocated(size_t bytes)
{
    allocatedBytes += bytes;
    const size_t held = heldBytes += bytes;
    size_t peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // one.
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {
    }
}

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    noteAllocated(malloc_usable_size(block));
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    heldBytes -= malloc_usable_size(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

HeapUse heapUseOf(const std::function<void()>& work)
{
    const size_t heldBefore = heldBytes;
    const size_t allocatedBefore = allocatedBytes;
    // The peak restarts here, so measurements must not nest or overlap.
    peakBytes = heldBefore;
    work();
    const size_t heldAfter = heldBytes;
    return {allocatedBytes - allocatedBefore, peakBytes - heldBefore, heldAfter > heldBefore ? heldAfter - heldBefore : 0};
}
