#pragma once
// A chained hash table of owned items found by name, with list elements from a chunked pool.
// The bucket count is fixed; the table never rehashes and never checks names for repeats.
// Chains list their elements newest first. Items are T with a default constructor, a virtual
// destructor and a public wide-string member `name`, which the caller sets after addNew.

#include "omrellib/_heapfixed.h"
#include "omrellib/_vector.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Omrel::Containers {

// Only the low 8 bits of each character enter, and only the last 32 characters count.
inline uint32_t hashName(const std::wstring& name)
{
    uint32_t h = 0;
    for (wchar_t c : name)
        h = (h << 1) ^ (static_cast<uint32_t>(c) & 0xFF);
    return h;
}

template <class T>
class Hashtable {
public:
    struct Element {
        Element* next;
        T* item;
    };

    explicit Hashtable(unsigned bucketCount) : buckets(bucketCount)
    {
        if (bucketCount != 0)
            pool.addChunk(bucketCount);
    }

    Hashtable(const Hashtable&) = delete;
    Hashtable& operator=(const Hashtable&) = delete;

    ~Hashtable()
    {
        for (unsigned b = buckets.size(); b-- > 0;) {
            for (Element* e = buckets[b]; e;) {
                Element* next = e->next;
                delete e->item;
                pool.release(e);
                e = next;
            }
            buckets[b] = nullptr;
        }
    }

    T* addNew(const std::wstring& name)
    {
        if (!pool.freeList)
            pool.addChunk(std::max(2 * pool.total, 1u));
        Element* element = pool.allocate();
        element->item = new T;
        Element*& head = buckets[bucketOf(name)];
        element->next = head;
        head = element;
        return element->item;
    }

    T* find(const std::wstring& name) const
    {
        for (Element* e = buckets[bucketOf(name)]; e; e = e->next)
            if (e->item->name == name)
                return e->item;
        return nullptr;
    }

    bool remove(const std::wstring& name)
    {
        for (Element** link = &buckets[bucketOf(name)]; *link; link = &(*link)->next) {
            Element* e = *link;
            if (e->item->name == name) {
                *link = e->next;
                delete e->item;
                pool.release(e);
                return true;
            }
        }
        return false;
    }

    unsigned bucketOf(const std::wstring& name) const { return hashName(name) % buckets.size(); }

    // Finds its place again from the current item's name at the end of a chain.
    class Iter {
    public:
        explicit Iter(Hashtable* table) : table(table) { current = table->firstFrom(0); }

        void operator++(int)
        {
            if (!current)
                return;
            if (current->next)
                current = current->next;
            else
                current = table->firstFrom(table->bucketOf(current->item->name) + 1);
        }

        Hashtable* table;
        Element* current = nullptr;
    };

    VectorT<Element*, false> buckets;
    Heaps::HeapFixed<Element, true, 4294967295u> pool;

private:
    Element* firstFrom(unsigned bucket) const
    {
        for (unsigned b = bucket; b < buckets.size(); ++b)
            if (buckets[b])
                return buckets[b];
        return nullptr;
    }
};

} // namespace Omrel::Containers
