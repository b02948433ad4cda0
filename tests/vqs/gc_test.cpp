/*
 * Tests how script objects are freed, by reference counting and by the collector that handles
 * cycles. Live objects are linked in a global list starting at VqsComplexValueImp::first, and the
 * tests measure success by counting that list before and after dropping their handles. Since the
 * list is shared by the whole process, the fixture collects leftovers before each test. Some tests
 * also read the collector's trace log to check its steps and their order.
 */
#include "vqs/vqsobject.h"
#include "vqs/vqsvalueimp.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omrel::VQS;

namespace {

VqsValue newObject()
{
    return VqsObjectClass::constructorFuncImp();
}

// Counts every listed object, garbage included, so a cycle nobody can reach still shows up until
// it is collected.
int listedObjects()
{
    int count = 0;
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        ++count;
    return count;
}

// Runs one collection with the trace log in a file and returns the lines' texts after the prefix.
std::vector<std::string> tracedCollection()
{
    TempDir dir;
    const auto path = dir / "gc.log";
    Omrel::Debug::dbgTraceToTextFile(path.wstring());
    vqsComplexValueManager.GC();
    // Tracing is stopped before the log is read and before the temporary folder goes away.
    Omrel::Debug::dbgTraceStop();
    std::vector<std::string> texts;
    std::istringstream log(readFile(path));
    for (std::string line; std::getline(log, line);) {
        // The last bar ends the prefix, and adding 2 skips the bar and the space after it. Lines
        // that do not mention GC are left out.
        const size_t bar = line.rfind("| ");
        if (bar != std::string::npos && line.find("GC") != std::string::npos)
            texts.push_back(line.substr(bar + 2));
    }
    return texts;
}

// A chain of n objects, each holding the next in its property "next".
VqsValue chain(int n)
{
    // Copies of a value refer to the same object, so moving tail along extends the chain that head
    // holds. For n of 1 or less the result is a single object.
    VqsValue head = newObject();
    VqsValue tail = head;
    for (int i = 1; i < n; ++i) {
        VqsValue next = newObject();
        tail.setProperty(nullptr, L"next", next);
        tail = next;
    }
    return head;
}

class Collector : public testing::Test {
protected:
    // Garbage left by earlier tests would change the counts.
    void SetUp() override { vqsComplexValueManager.GC(); }
};

} // namespace

TEST_F(Collector, EmptyCollectionReportsThreeZeros)
{
    const auto lines = tracedCollection();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "Starting GC.");
    EXPECT_EQ(lines.back(), "GC finished. Processed 0, removed 0, remaining 0 objects.");
}

TEST_F(Collector, FreesATwoObjectCycleWithItsTraceLines)
{
    VqsValue survivor = newObject();
    {
        VqsValue a = newObject();
        VqsValue b = newObject();
        // Each object holds the other, so when a and b go out of scope neither count reaches zero,
        // and all three objects stay listed until the collection.
        a.setProperty(nullptr, L"other", b);
        b.setProperty(nullptr, L"other", a);
    }
    EXPECT_EQ(listedObjects(), 3);
    const auto lines = tracedCollection();
    const std::vector<std::string> fixed = {
        "Starting GC.",
        "GC: marking referenced objects.",
        "GC: processed 3 total objects. Marking finished. Starting cleanup.",
        "GC: will clean 2 objects.",
    };
    // An empty collection writes seven lines; the two objects add one cleaning and one deleting
    // line each, 7 + 2 + 2 = 11.
    ASSERT_EQ(lines.size(), 11u);
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(lines[i], fixed[i]);
    EXPECT_TRUE(lines[4].starts_with("GC: cleaning 0x"));
    EXPECT_TRUE(lines[5].starts_with("GC: cleaning 0x"));
    EXPECT_EQ(lines[6], "GC: cleanup finished. Delete cleaned objects.");
    // "GC: cleaning " and "GC: deleting " are both 13 characters long, so this compares the
    // addresses: the object cleaned first is also deleted first.
    EXPECT_EQ(lines[7].substr(13), lines[4].substr(13));
    EXPECT_TRUE(lines[7].starts_with("GC: deleting 0x"));
    EXPECT_EQ(lines[9], "GC: deleting finished. Restore GC mark flag on remaining objects.");
    EXPECT_EQ(lines[10], "GC finished. Processed 3, removed 2, remaining 1 objects.");
    EXPECT_EQ(listedObjects(), 1);
    // The mark must be cleared on survivors, or the next collection would start with a stale one.
    EXPECT_FALSE(survivor.getImp()->markedGC);
}

TEST_F(Collector, KeepsWhatARootReachesAndFreesItOnceTheRootGoes)
{
    VqsValue global = newObject();
    {
        VqsValue a = newObject();
        VqsValue b = newObject();
        a.setProperty(nullptr, L"b", b);
        b.setProperty(nullptr, L"a", a);
        global.setProperty(nullptr, L"a", a);
    }
    vqsComplexValueManager.GC();
    EXPECT_EQ(listedObjects(), 3);
    EXPECT_TRUE(global.getProperty(nullptr, L"a").getProperty(nullptr, L"b").isObject());
    // Replacing the handle drops the only outside path to the pair, which still refers to itself.
    // After the collection only the new object is left.
    global = newObject();
    vqsComplexValueManager.GC();
    EXPECT_EQ(listedObjects(), 1);
}

TEST_F(Collector, ReleasesALongChainByCounting)
{
    VqsValue head = chain(100000);
    EXPECT_EQ(listedObjects(), 100000);
    // No collection runs here: dropping the head releases the whole chain. At this length, freeing
    // by one nested call per object could exhaust the stack.
    head = VqsValue();
    EXPECT_EQ(listedObjects(), 0);
}

TEST_F(Collector, CollectsALongCycleWithoutDeepRecursion)
{
    {
        VqsValue head = chain(100000);
        VqsValue tail = head;
        // Walks to the last object, whose missing "next" is not an object and ends the loop. The
        // chain may be closed only afterwards, or the walk would never stop.
        for (VqsValue next; (next = tail.getProperty(nullptr, L"next")).isObject();)
            tail = next;
        tail.setProperty(nullptr, L"next", head);
        // While head and tail are alive the cycle is reachable, so this collection must keep it
        // all; the one after the block must free it.
        vqsComplexValueManager.GC();
        EXPECT_EQ(listedObjects(), 100000);
    }
    vqsComplexValueManager.GC();
    EXPECT_EQ(listedObjects(), 0);
}

TEST_F(Collector, DeleteAllOnlyForgetsTheList)
{
    VqsValue kept = newObject();
    vqsComplexValueManager.deleteAll();
    EXPECT_EQ(VqsComplexValueImp::first, nullptr);
    // The object outlives the emptied list, still held by the one handle in kept.
    EXPECT_EQ(kept.getImp()->extRefCnt, 1);
    // Relink the survivor so that later collections see it again.
    VqsComplexValueImp::first = kept.getImp();
}
