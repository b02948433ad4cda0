#pragma once
// What a piece of work takes from the heap through operator new, counted by this program's own
// operator new (heap_use.cpp): work counted in bytes, which no machine's speed changes.

#include <cstddef>
#include <functional>

struct HeapUse {
    // Bytes allocated in all, however often they were freed again.
    size_t allocated = 0;
    // The most held at once beyond what was held before the work.
    size_t peak = 0;
    // What the work still held when it ended.
    size_t kept = 0;

    // The most held at once for the work's own use, beyond what it keeps.
    size_t transient() const { return peak - kept; }
};

HeapUse heapUseOf(const std::function<void()>& work);
