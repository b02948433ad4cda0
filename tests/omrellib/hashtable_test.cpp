/*
 * Checks a chained hash table that owns its items and takes its elements from a pool growing in
 * chunks. Besides lookups, the tests read buckets and pool directly, so a change of hash, growth
 * or insertion order shows up here. Item counts destructor calls in a static member, which a test
 * must reset before it counts.
 */
#include "omrellib/_hashtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Omrel::Containers;

namespace {

struct Item {
    virtual ~Item() { ++deleted; }
    std::wstring name;
    int value = 0;
    static int deleted;
};
int Item::deleted = 0;

Item* add(Hashtable<Item>& table, const std::wstring& name, int value)
{
    Item* item = table.addNew(name);
    item->name = name;
    item->value = value;
    return item;
}

// Collects values bucket by bucket and, within a bucket, from the newest element to the oldest.
std::vector<int> walk(Hashtable<Item>& table)
{
    std::vector<int> values;
    for (Hashtable<Item>::Iter it(&table); it.current; it++)
        values.push_back(it.current->item->value);
    return values;
}

} // namespace

TEST(Hashtable, NewTableHoldsOneChunkAndNoItem)
{
    Hashtable<Item> table(113);
    EXPECT_EQ(table.pool.total, 113u);
    EXPECT_EQ(table.pool.chunks.size(), 1u);
    EXPECT_EQ(table.find(L"abc"), nullptr);
    EXPECT_EQ(Hashtable<Item>::Iter(&table).current, nullptr);
}

TEST(Hashtable, HashOfKnownNames)
{
    Hashtable<Item> table(113);
    // Doubling the hash and xoring in the next character code gives 97, 160, 291 for abc. As 291
    // mod 113 is 65, abc shares its bucket with A.
    EXPECT_EQ(hashName(L"abc"), 291u);
    EXPECT_EQ(table.bucketOf(L"abc"), 65u);
    EXPECT_EQ(hashName(L"A"), 65u);
    EXPECT_EQ(table.bucketOf(L"A"), 65u);
    EXPECT_EQ(table.bucketOf(L""), 0u);
    // 0x41 and 0x141 differ only above the low byte, which doesn't count.
    EXPECT_EQ(hashName(L"A"), hashName(std::wstring(1, wchar_t(0x141))));
    // After 32 more characters nothing of the beginning is left in the hash.
    const std::wstring tail(32, L'x');
    EXPECT_EQ(hashName(L"first" + tail), hashName(L"other" + tail));
}

TEST(Hashtable, NamesSharingABucketAreToldApart)
{
    // All three names fall into bucket 65, and two even have equal hashes, so find has to compare
    // the names themselves.
    Hashtable<Item> table(113);
    add(table, L"abc", 1);
    add(table, L"A", 2);
    add(table, std::wstring(1, wchar_t(0x141)), 3);
    EXPECT_EQ(table.find(L"abc")->value, 1);
    EXPECT_EQ(table.find(L"A")->value, 2);
    EXPECT_EQ(table.find(std::wstring(1, wchar_t(0x141)))->value, 3);
    EXPECT_EQ(walk(table), (std::vector<int>{3, 2, 1}));
}

TEST(Hashtable, RepeatedNameNewestFirst)
{
    Hashtable<Item> table(113);
    add(table, L"m", 1);
    add(table, L"m", 2);
    EXPECT_EQ(table.find(L"m")->value, 2);
    EXPECT_EQ(walk(table), (std::vector<int>{2, 1}));
    Item::deleted = 0;
    // Takes away only the newest of the equal names, which uncovers the older one.
    EXPECT_TRUE(table.remove(L"m"));
    EXPECT_EQ(Item::deleted, 1);
    EXPECT_EQ(table.find(L"m")->value, 1);
    EXPECT_FALSE(table.remove(L"absent"));
    EXPECT_EQ(walk(table), (std::vector<int>{1}));
}

TEST(Hashtable, ChunksGrowToTripleTheTotal)
{
    Hashtable<Item> table(113);
    for (int i = 0; i < 113; ++i)
        add(table, L"n" + std::to_wstring(i), i);
    EXPECT_EQ(table.pool.chunks.size(), 1u);
    // The first chunk is full, so the 114th element makes the pool grow from 113 to 339 in total,
    // and the 340th to 1017.
    add(table, L"n113", 113);
    EXPECT_EQ(table.pool.total, 339u);
    for (int i = 114; i < 339; ++i)
        add(table, L"n" + std::to_wstring(i), i);
    EXPECT_EQ(table.pool.total, 339u);
    add(table, L"n339", 339);
    EXPECT_EQ(table.pool.total, 1017u);
    for (int i = 0; i <= 339; ++i)
        ASSERT_EQ(table.find(L"n" + std::to_wstring(i))->value, i);
}

TEST(Hashtable, RemovedElementIsReusedFirst)
{
    Hashtable<Item> table(113);
    for (int i = 0; i < 113; ++i)
        add(table, L"n" + std::to_wstring(i), i);
    // Remembers where the element lies before it is removed; afterwards only the address is
    // compared.
    auto* freed = table.buckets[table.bucketOf(L"n5")];
    while (freed->item->name != L"n5")
        freed = freed->next;
    EXPECT_TRUE(table.remove(L"n5"));
    add(table, L"again", 1);
    // All 113 elements were in use, so a second chunk would mean that the freed one was passed
    // over.
    EXPECT_EQ(table.pool.chunks.size(), 1u);
    EXPECT_EQ(table.buckets[table.bucketOf(L"again")], freed);
}

TEST(Hashtable, IteratorSkipsEmptyBucketsAndEnds)
{
    Hashtable<Item> table(113);
    // Single characters hash to their own code: bucket 10 and bucket 41.
    add(table, std::wstring(1, wchar_t(10)), 10);
    add(table, std::wstring(1, wchar_t(41)), 41);
    Hashtable<Item>::Iter it(&table);
    EXPECT_EQ(it.current->item->value, 10);
    it++;
    EXPECT_EQ(it.current->item->value, 41);
    it++;
    EXPECT_EQ(it.current, nullptr);
    // Stepping on from the end must leave the iterator at the end.
    it++;
    EXPECT_EQ(it.current, nullptr);
}

TEST(Hashtable, DestructionDeletesEveryItem)
{
    Item::deleted = 0;
    {
        // Thirty items in a table of 7 need chains and further chunks, and destruction has to
        // reach them all, each once.
        Hashtable<Item> table(7);
        for (int i = 0; i < 30; ++i)
            add(table, L"x" + std::to_wstring(i), i);
    }
    EXPECT_EQ(Item::deleted, 30);
}
