#pragma once
// A pool of fixed-size elements allocated in zero-filled chunks. Free elements are chained
// through their first word; memory goes back to the system only when the pool is destroyed.

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Omrel::Heaps {

template <class E, bool ZeroFill = true, unsigned MaxElems = 4294967295u>
class HeapFixed {
    static_assert(sizeof(E) >= sizeof(void*), "a free element holds the link to the next one");

public:
    HeapFixed() = default;
    HeapFixed(const HeapFixed&) = delete;
    HeapFixed& operator=(const HeapFixed&) = delete;

    ~HeapFixed()
    {
        for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
            std::free(*it);
    }

    void addChunk(unsigned count)
    {
        auto* block = static_cast<E*>(std::calloc(count, sizeof(E)));
        if (!block)
            throw std::bad_alloc();
        chunks.push_back(block);
        for (unsigned i = 0; i + 1 < count; ++i)
            setLink(&block[i], &block[i + 1]);
        setLink(&block[count - 1], freeList);
        freeList = block;
        total += count;
    }

    E* allocate()
    {
        E* element = freeList;
        freeList = link(element);
        return element;
    }

    void release(E* element)
    {
        setLink(element, freeList);
        freeList = element;
    }

    std::vector<E*> chunks;
    unsigned total = 0;
    E* freeList = nullptr;

private:
    // The link lies in a free element's raw storage, not in an E.
    static E* link(const void* element)
    {
        E* next;
        std::memcpy(&next, static_cast<const void*>(element), sizeof next);
        return next;
    }
    static void setLink(void* element, E* next) { std::memcpy(element, &next, sizeof next); }
};

} // namespace Omrel::Heaps
