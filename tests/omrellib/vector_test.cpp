/*
 * Exercises the container family: index checks and edits of the plain vector, ownership in the
 * pointer vector, and ordering in the sorted one. Bad indexes must end the process with exit code
 * 70, so those cases run as death tests.
 */
#include "omrellib/_vector.h"

#include <gtest/gtest.h>

#include <string>

using namespace Omrel::Containers;

namespace {
struct Tracked {
    // Shared by all instances, so each ownership test resets it before counting.
    static int deleted;
    ~Tracked() { ++deleted; }
};
int Tracked::deleted = 0;

struct Line {
    int line;
    bool operator==(const Line& o) const { return line == o.line; }
    bool operator<(const Line& o) const { return line < o.line; }
};
} // namespace

TEST(Vector, InsertAtSizeAppends)
{
    Vector<int> v{1, 2};
    v.insertAt(2, 3);
    v.insertAt(0, 0);
    EXPECT_EQ(v, (Vector<int>{0, 1, 2, 3}));
}

TEST(VectorDeathTest, IndexChecks)
{
    Vector<int> v{1, 2};
    // Index 2 equals the size: valid for inserting, but out of range for reading or erasing.
    EXPECT_EXIT(v.insertAt(3, 0), testing::ExitedWithCode(70), "");
    EXPECT_EXIT(v[2], testing::ExitedWithCode(70), "");
    EXPECT_EXIT(v.eraseAt(2), testing::ExitedWithCode(70), "");
    Vector<int> empty;
    EXPECT_EXIT(empty[0], testing::ExitedWithCode(70), "");
}

TEST(Vector, ConstIndexReturnsACopy)
{
    const Vector<std::wstring> v{L"a"};
    std::wstring copy = v[0];
    copy += L"b";
    EXPECT_EQ(v[0], L"a");
}

TEST(Vector, RemoveFirstTakesOnlyTheLowestEqual)
{
    Vector<int> v{1, 2, 1, 3};
    v.removeFirst(1);
    EXPECT_EQ(v, (Vector<int>{2, 1, 3}));
    v.removeFirst(9);
    EXPECT_EQ(v, (Vector<int>{2, 1, 3}));
}

TEST(Vector, ResizeDropsOrAppendsDefaults)
{
    Vector<int*> v(3);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2], nullptr);
    v.resize(0);
    EXPECT_TRUE(v.empty());
}

TEST(VectorPtr, OwningVectorDeletesEachObjectOnce)
{
    Tracked::deleted = 0;
    {
        // Starts with two null slots; after the pushes it holds object, null, object, object. One
        // erase deletes an object, and leaving the scope deletes the other two, three in total.
        VectorPtr<Tracked, true> v(2);
        EXPECT_EQ(v[0], nullptr);
        v[0] = new Tracked;
        v.push_back(new Tracked);
        v.push_back(new Tracked);
        v.eraseAt(1);  // null slot: only the slot goes
        EXPECT_EQ(Tracked::deleted, 0);
        v.eraseAt(1);
        EXPECT_EQ(Tracked::deleted, 1);
        EXPECT_EQ(v.size(), 2u);
    }
    EXPECT_EQ(Tracked::deleted, 3);
}

TEST(VectorPtr, NonOwningVectorDeletesNothing)
{
    Tracked::deleted = 0;
    Tracked object;
    {
        VectorPtr<Tracked, false> v;
        v.push_back(&object);
        v.eraseAt(0);
        v.push_back(&object);
    }
    // Read while the stack object is still alive, so its own destructor is not counted.
    EXPECT_EQ(Tracked::deleted, 0);
}

TEST(VectorSorted, FindPosTable)
{
    VectorSortedT<Line, Line> v;
    EXPECT_EQ(v.findPos({4}), 0);
    for (int line : {5, 1, 3})
        v.insert({line});
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].line, 1);
    EXPECT_EQ(v[1].line, 3);
    EXPECT_EQ(v[2].line, 5);
    EXPECT_EQ(v.findPos({0}), 0);
    EXPECT_EQ(v.findPos({3}), 1);
    // For a missing key findPos gives the insertion point: 4 belongs between 3 and 5, at index 2,
    // and 9 goes at the end, index 3.
    EXPECT_EQ(v.findPos({4}), 2);
    EXPECT_EQ(v.findPos({9}), 3);
    // An equal element is already present, so the size stays at 3.
    v.insert({3});
    EXPECT_EQ(v.size(), 3u);
}

TEST(VectorSorted, IntegrityCheckFindsDisorder)
{
    VectorSortedT<Line, Line> v;
    v.push_back({2});
    // Unlike insert, push_back lets the duplicate in; equal neighbours already break the strictly
    // ascending order.
    v.push_back({2});
    bool fixed = true;
    EXPECT_FALSE(v.checkIntegrity(false, fixed));
}
