/*
 * Exercises the B-tree behind Map and Set in two ways: small trees are compared node by node with
 * the exact shape a split, merge or borrow must give, and long random runs are compared with the
 * standard containers. The expected shapes rest on a node holding at most 20 keys and, except for
 * the root, at least 10. Most trees come from ascending, and checkIntegrity is called after
 * changes so that a broken invariant stops the test near the step that caused it.
 */
#include "omrellib/_btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Omrel::Containers;

namespace {

using IntMap = Map<int, int>;
using Node = IntMap::NodeType;

// Reads the keys of this one node up to elemCount and does not descend into its children.
std::vector<int> keysOf(const Node* node)
{
    std::vector<int> keys;
    for (int i = 0; i < node->elemCount; ++i)
        keys.push_back(node->elems[i].key);
    return keys;
}

// Both ends are included, so range(1, 3) gives 1, 2, 3; the result is empty when from is greater
// than to.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// Inserts 1 to count with ten times the key as data, so a test can tell whether data stayed with
// its key: key 10 must carry 100.
IntMap ascending(int count)
{
    IntMap map;
    for (int i = 1; i <= count; ++i)
        map.insert(i, i * 10);
    map.checkIntegrity();
    return map;
}

// Collects the keys in the order the iterator visits them, which callers compare with a sorted
// list.
std::vector<int> walk(IntMap& map)
{
    std::vector<int> keys;
    for (IntMap::Iterator it(map); !it.atEnd; it++)
        keys.push_back(it.key());
    return keys;
}

} // namespace

TEST(Btree, EmptyTreeFindsNothingAndWalksNothing)
{
    IntMap map;
    int out = -1;
    EXPECT_FALSE(map.find(1, out));
    EXPECT_FALSE(map.remove(1));
    // The iterator finds its first position when it is constructed, so atEnd is already set here
    // without a step.
    IntMap::Iterator it(map);
    EXPECT_TRUE(it.atEnd);
    map.checkIntegrity();
}

TEST(BtreeDeathTest, KeyAtEndFails)
{
    IntMap map;
    IntMap::Iterator it(map);
    EXPECT_EXIT(it.key(), testing::ExitedWithCode(70), "");
}

TEST(Btree, TwentyAscendingKeysFillOneLeaf)
{
    IntMap map = ascending(20);
    ASSERT_TRUE(map.root->isLeaf());
    EXPECT_EQ(keysOf(map.root), range(1, 20));
}

TEST(Btree, TwentyFirstKeySplitsTheRoot)
{
    // Key 21 does not fit in the full leaf. The middle key 11 moves up into a new root, leaving
    // ten keys on each side.
    IntMap map = ascending(21);
    EXPECT_EQ(keysOf(map.root), std::vector<int>{11});
    EXPECT_EQ(keysOf(map.root->children[0]), range(1, 10));
    EXPECT_EQ(keysOf(map.root->children[1]), range(12, 21));
}

TEST(Btree, RemoveMergesLeavesAndFreesTheRoot)
{
    // Removing 1 leaves nine keys on the left, one below the minimum. Together with the separator
    // 11 and the ten keys on the right that makes 20, which fits one leaf, so the old root is left
    // without keys and goes away.
    IntMap map = ascending(21);
    EXPECT_TRUE(map.remove(1));
    map.checkIntegrity();
    ASSERT_TRUE(map.root->isLeaf());
    EXPECT_EQ(keysOf(map.root), range(2, 21));
}

TEST(Btree, RemoveBorrowsFromRightSibling)
{
    // The right leaf starts with 11 keys, 12 to 22. After the removal 9 + 1 + 11 = 21 keys would
    // not fit one leaf, so 11 comes down to the left and 12 goes up in its place.
    IntMap map = ascending(22);
    EXPECT_TRUE(map.remove(1));
    map.checkIntegrity();
    EXPECT_EQ(keysOf(map.root->children[0]), range(2, 11));
    EXPECT_EQ(keysOf(map.root), std::vector<int>{12});
    EXPECT_EQ(keysOf(map.root->children[1]), range(13, 22));
}

TEST(Btree, RemoveBorrowsFromLeftSibling)
{
    // Root 11 over 1..10 and 12..21; grow the left leaf, then empty the right one below the minimum.
    IntMap map = ascending(21);
    for (int k : {-1, -2, -3})
        map.insert(k, 0);
    EXPECT_TRUE(map.remove(21));
    map.checkIntegrity();
    // Left leaf holds -3..10 (13 keys) and the right one 12..20 (9): k = (13 - 9) / 2 = 2.
    EXPECT_EQ(keysOf(map.root), std::vector<int>{9});
    // Key 10 and the old separator 11 went to the right leaf and 9 went up, which leaves 11 keys
    // on each side.
    EXPECT_EQ(keysOf(map.root->children[0]), (std::vector<int>{-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(keysOf(map.root->children[1]), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(Btree, RemoveOfInnerKeyTakesItsPredecessor)
{
    IntMap map = ascending(21);
    int data = 0;
    // The predecessor 10 takes the place of 11 in the root. That leaves nine keys on the left, so
    // the leaves merge: 9 + 1 + 10 = 20.
    EXPECT_TRUE(map.remove(11));
    map.checkIntegrity();
    ASSERT_TRUE(map.root->isLeaf());
    std::vector<int> expected = range(1, 10);
    for (int k : range(12, 21))
        expected.push_back(k);
    EXPECT_EQ(keysOf(map.root), expected);
    // The data must move along with the key when it is lifted into the root and brought down
    // again.
    EXPECT_TRUE(map.find(10, data));
    EXPECT_EQ(data, 100);
}

TEST(Btree, SplitKeepsTenOnEachSideWhereverTheNewKeyGoes)
{
    // New key at every kind of position: before the middle, at it (pos 10) and after it.
    for (int newKey : {0, 5, 19, 21, 23, 41}) {
        IntMap map;
        // Twenty even keys fill one leaf, so the next insert has to split it.
        for (int k = 2; k <= 40; k += 2)
            map.insert(k, k);
        map.insert(newKey, newKey);
        map.checkIntegrity();
        ASSERT_EQ(map.root->elemCount, 1) << newKey;
        std::vector<int> all = walk(map);
        // Index 10 is the middle of 21 sorted keys. New key 21 lands there and goes up itself,
        // while new key 19 lands at index 9 and pushes 20 up.
        EXPECT_EQ(map.root->elems[0].key, all[10]) << newKey;
        EXPECT_EQ(map.root->children[0]->elemCount, 10) << newKey;
        EXPECT_EQ(map.root->children[1]->elemCount, 10) << newKey;
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
        EXPECT_EQ(all.size(), 21u);
    }
}

TEST(Btree, InsertOfPresentKeyReplacesData)
{
    IntMap map = ascending(50);
    // The false result means that the key was already present; its data is still replaced and the
    // size stays the same.
    EXPECT_FALSE(map.insert(30, -1));
    EXPECT_EQ(map.size(), 50);
    int data = 0;
    EXPECT_TRUE(map.find(30, data));
    EXPECT_EQ(data, -1);
}

TEST(Btree, RemoveOfAbsentKeyChangesNothing)
{
    IntMap map = ascending(21);
    // Both leaves hold the minimum of ten keys, so a search that rebalanced on its way down would
    // change the shape even though nothing is removed.
    EXPECT_FALSE(map.remove(100));
    EXPECT_FALSE(map.remove(0));
    EXPECT_EQ(keysOf(map.root), std::vector<int>{11});
    EXPECT_EQ(keysOf(map.root->children[0]), range(1, 10));
    EXPECT_EQ(keysOf(map.root->children[1]), range(12, 21));
    EXPECT_EQ(map.size(), 21);
}

TEST(Btree, IteratorDataCanBeChangedInPlace)
{
    IntMap map = ascending(100);
    // Data is not part of the ordering, so writing through the iterator cannot disturb the tree.
    for (IntMap::Iterator it(map); !it.atEnd; it++)
        it.data() = -it.key();
    int data = 0;
    EXPECT_TRUE(map.find(77, data));
    EXPECT_EQ(data, -77);
}

TEST(Btree, AssignmentCopiesAndLeavesTheSourceAlone)
{
    IntMap source = ascending(300);
    IntMap target;
    // The target starts with a key of its own, which the assignment has to drop.
    target.insert(-5, 1);
    target = source;
    target.checkIntegrity();
    EXPECT_EQ(walk(target), range(1, 300));
    // A removal from the target must not reach the source, so the two may not share nodes.
    target.remove(150);
    EXPECT_EQ(source.size(), 300);
    int data = 0;
    EXPECT_TRUE(source.find(150, data));
    IntMap copy(source);
    EXPECT_EQ(walk(copy), range(1, 300));
}

// Mixed inserts and removals against the standard map, the invariants checked after every step.
TEST(Btree, RandomOperationsMatchStdMap)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    // A key range that keeps the tree a few levels high, so splits and merges reach the root often.
    std::uniform_int_distribution<int> keyDist(0, 2000);
    std::uniform_int_distribution<int> opDist(0, 99);
    IntMap map;
    std::map<int, int> reference;
    for (int step = 0; step < 60000; ++step) {
        const int key = keyDist(rng);
        const int op = opDist(rng);
        // About 55 percent of the steps insert, 40 percent remove and 5 percent look up. The step
        // number serves as data, so a replaced value differs from the old one.
        if (op < 55) {
            EXPECT_EQ(map.insert(key, step), reference.insert_or_assign(key, step).second);
        } else if (op < 95) {
            EXPECT_EQ(map.remove(key), reference.erase(key) == 1);
        } else {
            int data = 0;
            auto it = reference.find(key);
            ASSERT_EQ(map.find(key, data), it != reference.end());
            if (it != reference.end()) {
                EXPECT_EQ(data, it->second);
            }
        }
        ASSERT_EQ(map.size(), static_cast<int>(reference.size()));
        map.checkIntegrity();
        // A full walk visits each entry, so it is done on 30 of the 60000 steps only.
        if (step % 2000 == 0) {
            std::vector<std::pair<int, int>> walked;
            for (IntMap::Iterator it(map); !it.atEnd; it++)
                walked.emplace_back(it.key(), it.data());
            const std::vector<std::pair<int, int>> expected(reference.begin(), reference.end());
            ASSERT_EQ(walked, expected);
        }
    }
    std::vector<int> keys;
    for (auto& [k, v] : reference)
        keys.push_back(k);
    // The shuffled order spreads the removals over the tree instead of emptying it from one end.
    std::shuffle(keys.begin(), keys.end(), rng);
    for (int k : keys) {
        ASSERT_TRUE(map.remove(k));
        map.checkIntegrity();
    }
    // Removing the last key must also release the last node, leaving a null root.
    EXPECT_EQ(map.root, nullptr);
    EXPECT_EQ(map.size(), 0);
}

TEST(Btree, RandomSetOperationsMatchStdSet)
{
    std::mt19937 rng(7);
    // Only 301 different keys occur in 100000 steps, so inserts of present keys and removals of
    // absent ones are frequent.
    std::uniform_int_distribution<int> keyDist(0, 300);
    Set<int> set;
    std::set<int> reference;
    for (int step = 0; step < 100000; ++step) {
        const int key = keyDist(rng);
        if (rng() % 2) {
            ASSERT_EQ(set.insert(key), reference.insert(key).second);
        } else {
            ASSERT_EQ(set.remove(key), reference.erase(key) == 1);
        }
        set.checkIntegrity();
        ASSERT_EQ(set.contains(key), reference.count(key) == 1);
    }
}

TEST(BtreeDeathTest, IntegrityCheckCatchesUnorderedKeys)
{
    IntMap map = ascending(5);
    // The swap leaves the order 1, 3, 2, 4, 5 in the single leaf, with the element count
    // unchanged, so only the ordering check can notice it.
    std::swap(map.root->elems[1].key, map.root->elems[2].key);
    EXPECT_EXIT(map.checkIntegrity(), testing::ExitedWithCode(70), "");
}
