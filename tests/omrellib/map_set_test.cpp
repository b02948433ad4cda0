/*
 * Checks the ordered map and set: what insert and remove report, the order of keys, assignment and
 * clearing. The helper keys() walks a container with its iterator, so most comparisons cover
 * content and order at once.
 */
#include "omrellib/_btree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Omrel::Containers;

namespace {
// Takes the element type from what key() returns, without the reference, so that one helper serves
// both maps and sets.
template <class Tree>
std::vector<typename std::remove_reference_t<decltype(std::declval<typename Tree::Iterator>().key())>> keys(Tree& tree)
{
    std::vector<std::remove_reference_t<decltype(std::declval<typename Tree::Iterator>().key())>> out;
    for (typename Tree::Iterator it(tree); !it.atEnd; it++)
        out.push_back(it.key());
    return out;
}

// The counter rises and falls with each object, so it shows whether a container deleted something.
struct Counted {
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;
} // namespace

TEST(Map, InsertOfPresentKeyReplacesDataAndKeepsSize)
{
    Map<std::wstring, int> map;
    EXPECT_TRUE(map.insert(L"a", 1));
    EXPECT_FALSE(map.insert(L"a", 2));
    EXPECT_EQ(map.size(), 1);
    int out = 0;
    EXPECT_TRUE(map.find(L"a", out));
    EXPECT_EQ(out, 2);
}

TEST(Set, InsertOfPresentKeyChangesNothing)
{
    Set<int> set;
    EXPECT_TRUE(set.insert(3));
    EXPECT_FALSE(set.insert(3));
    EXPECT_EQ(set.size(), 1);
    EXPECT_FALSE(set.remove(4));
    EXPECT_TRUE(set.remove(3));
    EXPECT_FALSE(set.contains(3));
}

TEST(Set, WideStringsOrderByCharacterCodeWithPrefixFirst)
{
    Set<std::wstring> set;
    for (const wchar_t* k : {L"ab", L"a", L"B"})
        set.insert(k);
    // Order goes by character code, not by alphabet: B is 66 and a is 97.
    EXPECT_EQ(keys(set), (std::vector<std::wstring>{L"B", L"a", L"ab"}));
}

TEST(Set, AssignmentLeavesExactlyTheSourceKeys)
{
    Set<int> source;
    for (int k : {5, 3, 9, 1, 7})
        source.insert(k);
    Set<int> target;
    // One key is shared with the source, one lies below and one above its range, so both leftovers
    // and duplicates would be noticed.
    for (int k : {2, 3, 100})
        target.insert(k);
    target = source;
    EXPECT_EQ(keys(target), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(keys(source), (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST(Map, AssignmentLeavesExactlyTheSourcePairs)
{
    Map<int, std::wstring> source;
    for (int k : {5, 3, 9, 1, 7})
        source.insert(k, std::to_wstring(k));
    Map<int, std::wstring> target;
    target.insert(4, L"x");
    target = source;
    EXPECT_EQ(keys(target), (std::vector<int>{1, 3, 5, 7, 9}));
    std::wstring out;
    EXPECT_TRUE(target.find(9, out));
    EXPECT_EQ(out, L"9");
    EXPECT_FALSE(target.find(4, out));
}

TEST(Map, ClearingAMapOfPointersLeavesTheObjects)
{
    Map<int, Counted*> map;
    std::vector<Counted*> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(new Counted);
        map.insert(i, objects.back());
    }
    // The map holds plain pointers and doesn't own the objects, so they survive and the test
    // deletes them itself.
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(Counted::alive, 50);
    for (Counted* c : objects)
        delete c;
}
