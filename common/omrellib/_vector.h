/*
 * Layers three templates over std::vector. Each layer hides functions of the one below instead of
 * overriding them, so the static type of the object decides which version runs. Indexes and sizes
 * are unsigned int throughout, and positions are asserted before they are used. The pointer vector
 * adds deletion to erasing and destruction, and the sorted vector places new elements through
 * findPos.
 */
#pragma once
// The vector family: the platform's growable array with checked indexing, owning pointer
// vectors and a sorted vector searched by bisection. No member locks.

#include "omrellib/_assert.h"

#include <vector>

namespace Omrel::Containers {

template <class T, bool Unused = false>
class VectorT : public std::vector<T> {
    using Base = std::vector<T>;

public:
    VectorT() = default;
    explicit VectorT(unsigned count) : Base(count) {}
    // Braces prefer this constructor: for int elements, {3} is one element of value 3, while (3)
    // makes three zeros.
    VectorT(std::initializer_list<T> values) : Base(values) {}

    T& operator[](unsigned index)
    {
        DBG_ASSERT(index<size());
        return Base::operator[](index);
    }

    // A copy, as callers rely on: changing it leaves the element alone.
    T operator[](unsigned index) const
    {
        DBG_ASSERT(index<size());
        return Base::operator[](index);
    }

    // An index equal to size() appends. The value is taken by copy, so an element of this same
    // vector may be passed even though inserting moves the elements.
    void insertAt(unsigned index, T value)
    {
        DBG_ASSERT(index<=size());
        Base::insert(Base::begin() + index, std::move(value));
    }

    void eraseAt(unsigned index)
    {
        DBG_ASSERT(index<size());
        Base::erase(Base::begin() + index);
    }

    void removeFirst(const T& value)
    {
        for (unsigned i = 0; i < size(); ++i) {
            if (Base::operator[](i) == value) {
                eraseAt(i);
                return;
            }
        }
    }

    // Added elements are value-initialised, so new pointers are null and new numbers are zero.
    void resize(unsigned count) { Base::resize(count); }

    unsigned size() const { return static_cast<unsigned>(Base::size()); }
};

template <class T>
using Vector = VectorT<T, false>;

template <class T, bool Owns, bool Unused = false>
class VectorPtrT : public VectorT<T*> {
    using Base = VectorT<T*>;

public:
    VectorPtrT() = default;
    explicit VectorPtrT(int count) : Base(static_cast<unsigned>(count)) {}
    // Two owning copies would delete the same objects twice.
    VectorPtrT(const VectorPtrT&) = delete;
    VectorPtrT& operator=(const VectorPtrT&) = delete;

    ~VectorPtrT()
    {
        if constexpr (Owns)
            for (T* p : *this)
                delete p;
    }

    void eraseAt(unsigned index)
    {
        DBG_ASSERT(index<size());
        // The object goes first, while its slot still holds the pointer; the base then closes the
        // gap.
        if constexpr (Owns)
            delete Base::operator[](index);
        Base::eraseAt(index);
    }

    using Base::size;
};

template <class T, bool Owns>
using VectorPtr = VectorPtrT<T, Owns, false>;

// Elements stand in strictly ascending key order; the key of an element is the element taken as a Key.
template <class T, class Key, bool Unused1 = false, bool Unused2 = false>
class VectorSortedT : public VectorT<T> {
    using Base = VectorT<T>;

public:
    using Base::Base;

    // Returns the index of the equal element or, if there is none, the place where it belongs, so
    // callers must compare keys to tell the two apart. Among keys 10, 20 and 30, looking for 25
    // tries 20, then 30, and returns 2. Elements passed to an inherited constructor are not
    // sorted, so they must already be in ascending order.
    int findPos(const T& value) const
    {
        const Key key = static_cast<Key>(value);
        unsigned lo = 0;
        unsigned hi = size();
        while (lo < hi) {
            const unsigned mid = (lo + hi) / 2;
            const Key midKey = static_cast<Key>(Base::at(mid));
            if (midKey == key)
                return static_cast<int>(mid);
            if (key < midKey)
                hi = mid;
            else
                lo = mid + 1;
        }
        return static_cast<int>(hi);
    }

    void insert(const T& value)
    {
        const unsigned p = static_cast<unsigned>(findPos(value));
        // A value whose key is already present is dropped and the stored element stays as it is.
        // The bound is tested first because p equals size() for a key above all others.
        if (p < size() && static_cast<Key>(Base::at(p)) == static_cast<Key>(value))
            return;
        Base::insertAt(p, value);
        bool fixed = false;
        DBG_ASSERT(checkIntegrity(false,fixed));
    }

    bool checkIntegrity(bool fix, bool& fixed) const
    {
        (void)fix;
        fixed = false;
        // Writing i + 1 < size() keeps the empty vector out of the loop, where size() - 1 would
        // wrap around. Equal neighbours fail the test as well as descending ones.
        for (unsigned i = 0; i + 1 < size(); ++i)
            if (!(static_cast<Key>(Base::at(i)) < static_cast<Key>(Base::at(i + 1))))
                return false;
        return true;
    }

    using Base::size;
};

} // namespace Omrel::Containers
