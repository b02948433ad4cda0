/*
 * Keeps keys sorted, with lookup, insertion and removal in logarithmic time. BtreeT owns the root
 * pointer and the element count; the nodes do the work below it and report through a parameter
 * record whether the key was new or removed and whether the root must be replaced. Insertion
 * splits full nodes on the way back up, and removal refills short ones from a sibling or merges
 * the two. Elements move between slots and nodes when the tree changes, so pointers from lookup
 * and iterators must not be used after an insertion or removal.
 */
#pragma once
// The ordered containers: a B-tree of fixed order with unique keys, and the Map and Set over it.
//
// A node holds Order..2*Order elements (the root 1..2*Order) in ascending key order, found by
// bisection. Nodes have no parent pointers: insertion and removal recurse from the root and hand
// splits and root changes back up in a parameter record; the iterator keeps its path from the root
// on a stack. Keys need only == and <; a key's three-way compare is used when it has one.
// Slots beyond elemCount are reset to default values so that they hold no references.

#include "omrellib/_assert.h"
#include "omrellib/_vector.h"

#include <cstddef>
#include <new>
#include <utility>

namespace Omrel::Containers {

// EmptyBase also serves as the data type of a Set, whose elements carry nothing but the key.
struct EmptyBase {};
struct OmrelContainerEmptyBase {};

// One comparison per step: keys that compare three ways (strings) do it in one pass.
template <class Key>
int compareKeys(const Key& a, const Key& b)
{
    // Decided at compile time. Callers look only at the sign, so a compare that returns values
    // other than -1 and 1 will do.
    if constexpr (requires { a.compare(b); })
        return a.compare(b);
    else
        return a == b ? 0 : (a < b ? -1 : 1);
}

// Node is the class derived from this one. Passing it in lets child pointers and deletion use the
// full type without virtual functions.
template <class Key, class Data, unsigned short Order, class Base, class Node>
class BtreeNodeT : public Base {
public:
    static constexpr unsigned short MaxElems = 2 * Order;

    // A node is larger than the allocator's per-thread cache takes, and small maps come and go all
    // the time (a script call's locals): each thread keeps one freed node for the next.
    static void* operator new(std::size_t size)
    {
        // The flag is tested before threadSpare() because a thread's spare must not be touched
        // once it has been destroyed. Each instantiation of the template has its own spare; the
        // size test guards against handing out a block of another length.
        if (!spareClosed()) {
            Spare& spare = threadSpare();
            if (spare.node && spare.size == size)
                return std::exchange(spare.node, nullptr);
        }
        return ::operator new(size);
    }
    static void operator delete(void* node, std::size_t size)
    {
        if (!spareClosed()) {
            Spare& spare = threadSpare();
            // Only one block is kept: while the slot is taken, further nodes go back to the heap.
            if (!spare.node) {
                spare.node = node;
                spare.size = size;
                return;
            }
        }
        ::operator delete(node);
    }

    struct Elem {
        Key key{};
        Data data{};
    };

    // What an insertion carries down and back up. The key and data are references and must outlive
    // the call. After a split below, middle and right hold the element and the new node that the
    // level above has to take in.
    struct InsertParams {
        const Key& key;
        const Data& data;
        bool split = false;
        Elem middle{};
        Node* right = nullptr;
    };

    // What a removal carries along. When the key is found in an inner node, innerNode and innerPos
    // remember the slot until the leaf supplies a replacement. With rootChanged set, root is the
    // node the tree must adopt, null if the tree is now empty.
    struct RemoveParams {
        Node* root;
        Node* innerNode = nullptr;
        const Key& key;
        unsigned short innerPos = 0;
        bool innerMatch = false;
        bool rootChanged = false;
    };

    // maxDepth stays -1 until the first leaf sets it; later leaves must lie at the same depth.
    // total adds up the elements to compare with the tree's own count.
    struct CheckIntegrityParams {
        int maxDepth = -1;
        const Node* root = nullptr;
        int total = 0;
    };

    unsigned short elemCount = 0;
    Elem elems[MaxElems];
    // An inner node with n elements has n + 1 children: children[i] holds the keys below elems[i],
    // and children[i + 1] those above it. In a leaf they are null, which is how a leaf is
    // recognised.
    Node* children[MaxElems + 1] = {};

    bool isLeaf() const { return children[0] == nullptr; }

private:
    struct Spare {
        void* node = nullptr;
        std::size_t size = 0;
        ~Spare()
        {
            ::operator delete(node);
            // The flag must be set here, or a node freed later in the thread's shutdown would be
            // stored in a destroyed object.
            spareClosed() = true;
        }
    };
    static Spare& threadSpare()
    {
        thread_local Spare spare;
        return spare;
    }
    // Set when the thread's spare is gone: nodes freed later, by static destructors, are freed at once.
    static bool& spareClosed()
    {
        // A plain bool has no destructor, so it can still be read after the spare has been
        // destroyed.
        thread_local bool closed = false;
        return closed;
    }

public:

    // On a miss, pos is the number of smaller keys, which is both the slot for inserting the key
    // and the index of the child to search next. Looking for 25 among 10, 20, 30 passes 20, stops
    // before 30 and gives pos = 2. An empty node gives 0.
    bool findPos(const Key& key, unsigned short& pos) const
    {
        int lo = 0;
        int hi = static_cast<int>(elemCount) - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int order = compareKeys(key, elems[mid].key);
            if (order == 0) {
                pos = static_cast<unsigned short>(mid);
                return true;
            }
            if (order < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        pos = static_cast<unsigned short>(lo);
        return false;
    }

    bool find(const Key& key, Data& out) const
    {
        const Data* data = lookup(key);
        if (data)
            out = *data;
        return data != nullptr;
    }

    // The data stored under the key, in place; null when the key is absent.
    const Data* lookup(const Key& key) const
    {
        const BtreeNodeT* node = this;
        for (;;) {
            unsigned short pos;
            if (node->findPos(key, pos))
                return &node->elems[pos].data;
            if (node->elemCount == 0 || node->isLeaf())
                return nullptr;
            node = node->children[pos];
        }
    }

    // Only on a fresh node: the key must be absent.
    void insert(const Key& key, const Data& data)
    {
        unsigned short pos;
        const bool b = findPos(key, pos);
        DBG_ASSERT(!b);
        insertAt(pos, key, data, nullptr);
    }

    // Places an element with the child to its right; the child on its left stays where it is. With
    // elements A, C and children a, b, c, inserting B at 1 gives A, B, C and a, b, child, c. The
    // node must have a free slot.
    void insertAt(unsigned short pos, const Key& key, const Data& data, Node* child)
    {
        DBG_ASSERT(elemCount<2*Order);
        // Runs from the end down, so that no slot is overwritten before it has been moved.
        for (int i = elemCount; i > pos; --i) {
            elems[i] = std::move(elems[i - 1]);
            children[i + 1] = children[i];
        }
        elems[pos].key = key;
        elems[pos].data = data;
        children[pos + 1] = child;
        ++elemCount;
    }

    // Drops an element together with the child on its right, whose node must already have been
    // merged away or, in a leaf, is null.
    void removeAt(unsigned short pos)
    {
        for (int i = pos; i + 1 < elemCount; ++i) {
            elems[i] = std::move(elems[i + 1]);
            children[i + 1] = children[i + 2];
        }
        --elemCount;
        elems[elemCount] = Elem{};
        children[elemCount + 1] = nullptr;
    }

    // Returns true only for a new key; an existing one gets the new data and the structure stays
    // as it is. New keys enter at a leaf, and higher nodes change only when the child below them
    // has split.
    bool insert(InsertParams& params)
    {
        unsigned short pos;
        if (findPos(params.key, pos)) {
            elems[pos].data = params.data;
            return false;
        }
        bool result = true;
        Elem pair;
        Node* right = nullptr;
        if (!isLeaf()) {
            result = children[pos]->insert(params);
            if (!params.split)
                return result;
            // The child at pos has split: its middle element goes in at pos, with the new node as
            // the child to its right.
            pair = std::move(params.middle);
            right = params.right;
        } else {
            pair.key = params.key;
            pair.data = params.data;
        }
        if (elemCount < MaxElems) {
            // The split has been absorbed here. Left set, the flag would make the levels above
            // insert the same middle element again.
            params.split = false;
            insertAt(pos, pair.key, pair.data, right);
            return result;
        }
        split(pos, std::move(pair), right, params);
        return result;
    }

    // Returns false when the key is absent, leaving the tree untouched; otherwise out receives the
    // removed data. An element is only ever taken out of a leaf, and each level repairs itself on
    // the way back if it has become too short.
    bool remove(Node* parent, unsigned short posInParent, RemoveParams& params, Data& out)
    {
        unsigned short pos;
        const bool found = findPos(params.key, pos);
        // Remembered for the case where this is the root and a merge below takes its last element.
        // Merging always deletes the sibling and keeps the node descended into, so this is the
        // node left over.
        Node* descended = children[pos];
        if (found)
            out = elems[pos].data;
        if (!isLeaf()) {
            if (found) {
                // The search goes on below even though the key is found. Keys in children[pos] are
                // all smaller, so it keeps to the right edge and ends at the leaf holding the
                // predecessor.
                params.innerNode = self();
                params.innerPos = pos;
                params.innerMatch = true;
            }
            if (!children[pos]->remove(self(), pos, params, out))
                return false;
        } else if (found) {
            removeAt(pos);
        } else if (!params.innerMatch) {
            return false;
        } else {
            // The key sat in an inner node: its in-order predecessor, this leaf's last element, takes its place.
            params.innerNode->elems[params.innerPos] = std::move(elems[elemCount - 1]);
            removeAt(elemCount - 1);
        }
        if (elemCount < Order)
            rebalance(parent, posInParent, params, descended);
        return true;
    }

    // Evens out the two nodes through the parent's separator. With 9 elements here and 15 on the
    // right, k is 3: the separator and two elements move over, the right node's third becomes the
    // new separator, and both end with 12. The caller makes sure that the right node has more than
    // Order elements, so k is at least 1.
    void borrowFromRight(Node* right, Elem& separator)
    {
        const int n = elemCount;
        const int r = right->elemCount;
        const int k = (r - n) / 2;
        elems[n] = std::move(separator);
        for (int i = 0; i < k - 1; ++i)
            elems[n + 1 + i] = std::move(right->elems[i]);
        // One child more than the number of elements taken directly from the right node, since the
        // separator needs a right child as well.
        for (int i = 0; i < k; ++i)
            children[n + 1 + i] = right->children[i];
        separator = std::move(right->elems[k - 1]);
        for (int i = 0; i < r - k; ++i)
            right->elems[i] = std::move(right->elems[i + k]);
        for (int i = 0; i <= r - k; ++i)
            right->children[i] = right->children[i + k];
        for (int i = r - k; i < r; ++i)
            right->elems[i] = Elem{};
        for (int i = r - k + 1; i <= r; ++i)
            right->children[i] = nullptr;
        elemCount = static_cast<unsigned short>(n + k);
        right->elemCount = static_cast<unsigned short>(r - k);
    }

    // The mirror case. With 9 here and 14 on the left, k is 2: the separator lands in slot 1, the
    // left node's last element in slot 0, and its element 12 becomes the separator, leaving 12 and
    // 11.
    void borrowFromLeft(Node* left, Elem& separator)
    {
        const int n = elemCount;
        const int l = left->elemCount;
        const int k = (l - n) / 2;
        // Shifts from the end down to open k slots at the front without overwriting elements still
        // to be moved.
        for (int i = n - 1; i >= 0; --i)
            elems[i + k] = std::move(elems[i]);
        for (int i = n; i >= 0; --i)
            children[i + k] = children[i];
        elems[k - 1] = std::move(separator);
        for (int j = 0; j < k - 1; ++j)
            elems[j] = std::move(left->elems[l - k + 1 + j]);
        for (int j = 0; j < k; ++j)
            children[j] = left->children[l - k + 1 + j];
        separator = std::move(left->elems[l - k]);
        for (int i = l - k; i < l; ++i)
            left->elems[i] = Elem{};
        for (int i = l - k + 1; i <= l; ++i)
            left->children[i] = nullptr;
        left->elemCount = static_cast<unsigned short>(l - k);
        elemCount = static_cast<unsigned short>(n + k);
    }

    // Frees the children first and then the node itself, so the caller must not use its pointer
    // afterwards.
    void clear()
    {
        if (!isLeaf())
            for (int i = 0; i <= elemCount; ++i)
                children[i]->clear();
        delete self();
    }

    // The result is always true; a broken rule ends the process through an assertion. Every node
    // but the root must be at least half full.
    bool checkIntegrity(CheckIntegrityParams& params, int depth) const
    {
        DBG_ASSERT(elemCount <= MaxElems);
        if (this != params.root)
            DBG_ASSERT(elemCount >= MaxElems/2);
        params.total += elemCount;
        for (int i = 1; i < elemCount; ++i) {
            const Key& key = elems[i - 1].key;
            DBG_ASSERT_TEXT(key < elems[i].key, "elems[i].key>key");
        }
        if (!isLeaf()) {
            for (int i = 0; i <= elemCount; ++i) {
                const Node* node = children[i];
                // Each child checks its own order, so comparing its first and last key with the
                // neighbouring separators is enough at this level.
                node->checkIntegrity(params, depth + 1);
                if (i > 0)
                    DBG_ASSERT_TEXT(elems[i - 1].key < node->elems[0].key, "node->elems[0].key>elems[i-1].key");
                if (i < elemCount)
                    DBG_ASSERT(node->elems[node->elemCount-1].key<elems[i].key);
            }
        } else if (params.maxDepth == -1) {
            params.maxDepth = depth;
        } else {
            DBG_ASSERT(depth==params.maxDepth);
        }
        return true;
    }

private:
    Node* self() { return static_cast<Node*>(this); }
    const Node* self() const { return static_cast<const Node*>(this); }

    // Splits a full node around the pair that belongs at pos: 10 elements stay, the 11th of the
    // 21 goes up as the middle, the last 10 go to a new right node.
    void split(unsigned short pos, Elem pair, Node* right, InsertParams& params)
    {
        Node* newNode = new Node;
        // The pair belongs in the left half. For pos = 4, elements 10 to 19 move right, element 9
        // goes up, and the nine left take in the pair to make ten. The middle must be moved out
        // before truncate clears its slot.
        if (pos < Order) {
            for (int i = Order; i < MaxElems; ++i)
                newNode->elems[i - Order] = std::move(elems[i]);
            for (int i = Order; i <= MaxElems; ++i)
                newNode->children[i - Order] = children[i];
            newNode->elemCount = Order;
            params.middle = std::move(elems[Order - 1]);
            truncate(Order - 1);
            insertAt(pos, pair.key, pair.data, right);
        } else if (pos == Order) {
            // The pair itself is the middle element. The node to its right therefore becomes the
            // first child of the new node.
            for (int i = Order; i < MaxElems; ++i)
                newNode->elems[i - Order] = std::move(elems[i]);
            newNode->children[0] = right;
            for (int i = Order + 1; i <= MaxElems; ++i)
                newNode->children[i - Order] = children[i];
            newNode->elemCount = Order;
            params.middle = std::move(pair);
            truncate(Order);
        } else {
            // The pair belongs in the right half. For pos = 15, elements 11 to 19 move right, the
            // pair joins them at slot 4, and element 10 goes up.
            for (int i = Order + 1; i < MaxElems; ++i)
                newNode->elems[i - Order - 1] = std::move(elems[i]);
            for (int i = Order + 1; i <= MaxElems; ++i)
                newNode->children[i - Order - 1] = children[i];
            newNode->elemCount = Order - 1;
            newNode->insertAt(static_cast<unsigned short>(pos - Order - 1), pair.key, pair.data, right);
            params.middle = std::move(elems[Order]);
            truncate(Order);
        }
        params.split = true;
        params.right = newNode;
    }

    // Keeps the first `count` elements and `count + 1` children.
    void truncate(int count)
    {
        for (int i = count; i < MaxElems; ++i)
            elems[i] = Elem{};
        for (int i = count + 1; i <= MaxElems; ++i)
            children[i] = nullptr;
        elemCount = static_cast<unsigned short>(count);
    }

    // Brings a node that has dropped to Order - 1 elements back to the minimum. The right sibling
    // is used if there is one, otherwise the left. A sibling with no more than Order elements is
    // merged: 9 + 1 + 10 just fills a node of 20. The root has no minimum and is only replaced
    // when empty.
    void rebalance(Node* parent, unsigned short posInParent, RemoveParams& params, Node* descended)
    {
        if (self() == params.root) {
            if (elemCount == 0) {
                params.rootChanged = true;
                // An empty inner root gives way to its one remaining child, which is how the tree
                // loses a level. For a leaf this is null.
                params.root = descended;
                delete self();
            }
            return;
        }
        if (posInParent < parent->elemCount) {
            Node* right = parent->children[posInParent + 1];
            Elem& separator = parent->elems[posInParent];
            if (right->elemCount <= Order) {
                mergeRight(right, separator);
                delete right;
                // Takes the separator and the pointer to the deleted node out of the parent. That
                // may leave the parent short in turn; its own remove call checks this after the
                // recursion returns.
                parent->removeAt(posInParent);
            } else {
                borrowFromRight(right, separator);
            }
        } else {
            Node* left = parent->children[posInParent - 1];
            Elem& separator = parent->elems[posInParent - 1];
            if (left->elemCount <= Order) {
                mergeLeft(left, separator);
                // removeAt drops the child to the right of the separator, which is this node's
                // present slot, so the node first moves into the slot of the left sibling.
                parent->children[posInParent - 1] = self();
                delete left;
                parent->removeAt(posInParent - 1);
            } else {
                borrowFromLeft(left, separator);
            }
        }
    }

    void mergeRight(Node* right, Elem& separator)
    {
        const int n = elemCount;
        elems[n] = std::move(separator);
        children[n + 1] = right->children[0];
        for (int i = 0; i < right->elemCount; ++i) {
            elems[n + 1 + i] = std::move(right->elems[i]);
            children[n + 2 + i] = right->children[i + 1];
        }
        elemCount = static_cast<unsigned short>(n + 1 + right->elemCount);
    }

    void mergeLeft(Node* left, Elem& separator)
    {
        const int n = elemCount;
        const int l = left->elemCount;
        for (int i = n - 1; i >= 0; --i)
            elems[i + l + 1] = std::move(elems[i]);
        // Opens room for the left node's children, one more than its elements, before they are
        // copied in below.
        for (int i = n; i >= 0; --i)
            children[i + l + 1] = children[i];
        elems[l] = std::move(separator);
        for (int i = 0; i < l; ++i)
            elems[i] = std::move(left->elems[i]);
        for (int i = 0; i <= l; ++i)
            children[i] = left->children[i];
        elemCount = static_cast<unsigned short>(n + l + 1);
    }
};

template <class Key, class Data, unsigned short Order>
class BtreeNode : public BtreeNodeT<Key, Data, Order, EmptyBase, BtreeNode<Key, Data, Order>> {};

template <class Key, class Data, unsigned short Order, class Node, bool Unused, class Base>
class BtreeT : public Base {
public:
    using NodeType = Node;

    BtreeT() = default;
    // The members have their default values by now, so the clear() inside the assignment finds an
    // empty tree.
    BtreeT(const BtreeT& other) { *this = other; }
    ~BtreeT() { clear(); }

    BtreeT& operator=(const BtreeT& other)
    {
        if (this == &other)
            return *this;
        clear();
        // Elements are inserted one by one in key order, so the copy has the same contents but may
        // have differently filled nodes.
        for (Iterator it(other); !it.atEnd; it++)
            insert(it.key(), it.data());
        return *this;
    }

    // Returns true when the key is new and false when only its data was replaced; the count grows
    // only in the first case.
    bool insert(const Key& key, const Data& data)
    {
        if (!root) {
            root = new Node;
            root->insert(key, data);
            ++fSize;
            return true;
        }
        typename Node::InsertParams params{key, data};
        const bool inserted = root->insert(params);
        if (inserted)
            ++fSize;
        if (params.split) {
            // The old root has split, and the two halves go under a new root with one element. The
            // tree gains a level only here, so all leaves stay at the same depth.
            Node* newRoot = new Node;
            newRoot->elems[0] = std::move(params.middle);
            newRoot->children[0] = root;
            newRoot->children[1] = params.right;
            newRoot->elemCount = 1;
            root = newRoot;
        }
        return inserted;
    }

    bool remove(const Key& key)
    {
        if (!root)
            return false;
        typename Node::RemoveParams params{root, nullptr, key};
        Data scratch{};
        const bool removed = root->remove(nullptr, 0, params, scratch);
        // The old root node has already been deleted, so the pointer must be replaced even if the
        // new one is null.
        if (params.rootChanged)
            root = params.root;
        if (removed)
            --fSize;
        return removed;
    }

    bool find(const Key& key, Data& out) const { return root && root->find(key, out); }
    const Data* lookup(const Key& key) const { return root ? root->lookup(key) : nullptr; }
    // The nodes offer only a const lookup. The cast is valid because the nodes are not const
    // objects; changing the data does not affect the key order.
    Data* lookup(const Key& key) { return root ? const_cast<Data*>(root->lookup(key)) : nullptr; }

    void clear()
    {
        if (root)
            root->clear();
        root = nullptr;
        fSize = 0;
    }

    int size() const { return fSize; }

    void checkIntegrity() const
    {
        if (root) {
            typename Node::CheckIntegrityParams params;
            params.root = root;
            const bool res = root->checkIntegrity(params, 0) && params.total == fSize;
            DBG_ASSERT(res);
        } else {
            DBG_ASSERT(fSize==0);
        }
    }

    // Walks the elements in key order, starting at the smallest. The top of the stack is the
    // current element. In the entries below it, pos is the child being walked, and so also the
    // element that comes next once that child is done.
    class Iterator {
    public:
        struct SavePoint {
            Node* node;
            unsigned short pos;
        };

        explicit Iterator(const BtreeT& tree) : atEnd(tree.fSize == 0)
        {
            if (tree.root)
                dive(tree.root, 0);
        }

        // Follows the first children down to a leaf, so that the top of the stack ends on the
        // smallest key of the subtree.
        void dive(Node* node, unsigned short pos)
        {
            stack.push_back({node, pos});
            while (node->children[pos]) {
                node = node->children[pos];
                pos = 0;
                stack.push_back({node, 0});
            }
        }

        void operator++(int)
        {
            if (stack.empty())
                return;
            SavePoint& top = stack.back();
            const int c = top.node->elemCount;
            // In an inner node the second test lets pos reach elemCount, because the last child
            // still has to be walked after the last element.
            if (top.pos + 1 < c || (top.pos < c && top.node->children[top.pos + 1])) {
                ++top.pos;
                // top refers into the stack that dive pushes onto, so it must not be used after
                // this call.
                if (Node* child = top.node->children[top.pos])
                    dive(child, 0);
                return;
            }
            stack.pop_back();
            // Drops the ancestors whose last child has just been finished. The first one left has
            // pos on its next element; if none is left, the walk is over.
            while (!stack.empty() && stack.back().pos >= stack.back().node->elemCount)
                stack.pop_back();
            atEnd = stack.empty();
        }

        // Callers must not change the key through this reference, as that would break the order
        // the search relies on.
        Key& key() { return current().key; }
        Data& data() { return current().data; }

        Vector<SavePoint> stack;
        bool atEnd;

    private:
        typename Node::Elem& current()
        {
            // key() and data() may only be called while atEnd is false.
            DBG_ASSERT(stack.size()>0);
            const SavePoint& top = stack[stack.size() - 1];
            Node* node = top.node;
            const unsigned short pos = top.pos;
            DBG_ASSERT(pos<node->elemCount);
            return node->elems[pos];
        }
    };

    Node* root = nullptr;
    int fSize = 0;
};

// With an order of 10, a node other than the root holds 10 to 20 elements.
template <class Key, class Data, bool Unused = false>
class Map : public BtreeT<Key, Data, 10, BtreeNode<Key, Data, 10>, Unused, OmrelContainerEmptyBase> {};

template <class Key, unsigned short Order, class Node, bool Unused, class Base>
class SetT : public BtreeT<Key, EmptyBase, Order, Node, Unused, Base> {
    using Tree = BtreeT<Key, EmptyBase, Order, Node, Unused, Base>;

public:
    // Returns false if the key was already in the set.
    bool insert(const Key& key) { return Tree::insert(key, EmptyBase{}); }

    bool contains(const Key& key) const
    {
        EmptyBase scratch;
        return Tree::find(key, scratch);
    }
};

template <class Key, bool Unused = false, unsigned short Order = 10>
class Set : public SetT<Key, Order, BtreeNode<Key, EmptyBase, Order>, Unused, OmrelContainerEmptyBase> {};

} // namespace Omrel::Containers
