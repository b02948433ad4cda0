#include "vqs/vqsarray.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsvalueimp.h"

#include "support/event_loop.h"
#include "support/watched_garbage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace Omrel::VQS;

// An interpreter thread changes property maps while another thread collects: neither may see the
// other half-way, and what the interpreter thread holds survives every collection.
TEST(ThreadedCollector, CollectsWhileAnotherThreadChangesPropertyMaps)
{
    std::atomic<bool> done{false};
    std::thread script([&] {
        // A failed check ends the rounds early, and the collecting thread still hears that they are over.
        [&] {
            VqsValue global = VqsObjectClass::constructorFuncImp();
            for (int round = 0; round < 2000; ++round) {
                VqsValue a = VqsObjectClass::constructorFuncImp();
                VqsValue b = VqsArrayClass::constructorFuncImp();
                a.setProperty(nullptr, L"b", b);
                b.setProperty(nullptr, L"0", a);
                b.callMethod(nullptr, L"push", {VqsValue(round), VqsValue(L"text")});
                global.setProperty(nullptr, L"k" + std::to_wstring(round % 50), a);
                global.deleteProperty(nullptr, L"k" + std::to_wstring((round + 25) % 50));
                ASSERT_EQ(a.getProperty(nullptr, L"b").getProperty(nullptr, L"2").toString(nullptr), L"text");
            }
        }();
        done = true;
    });
    std::thread analysis([&] {
        VqsValue held = VqsValue(L"kept by the analysis thread");
        while (!done) {
            vqsComplexValueManager.GC();
            ASSERT_EQ(held.toString(nullptr), L"kept by the analysis thread");
            // The lock is no queue: without a yield the collector takes it back at once, and on a loaded
            // machine the script thread waits minutes for its 2000 rounds.
            std::this_thread::yield();
        }
    });
    script.join();
    analysis.join();
    vqsComplexValueManager.GC();
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        ADD_FAILURE() << "left over after the run: " << p->getClass()->name();
}

// Values shared between threads only change counts under the lock.
TEST(ThreadedCollector, CopiesOfOneObjectOnManyThreads)
{
    const VqsValue shared = VqsObjectClass::constructorFuncImp();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                VqsValue copy = shared;
                VqsValueStored stored(copy);
                VqsValue back(stored);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared.getImp()->extRefCnt, 1);
    EXPECT_EQ(shared.getImp()->storedRefCnt, 0);
}

// Regression: a collection on the main thread ran beside the analysis thread's interpreter and deleted
// what it still used: the Math of a Global being built, which nothing the collector counts as a root
// held yet. While another thread holds a guard, a collection is owed, and that thread runs it as its
// guard ends.
TEST(ThreadedCollector, ACollectionBesideAnotherThreadsInterpreterWaitsForItsEnd)
{
    std::promise<void> held, release;
    std::thread interpreter([&] {
        const VqsCollectionGuard guard;
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    const WatchedGarbage garbage;
    EXPECT_FALSE(vqsComplexValueManager.GC());
    EXPECT_FALSE(garbage.gone());
    release.set_value();
    interpreter.join();
    EXPECT_TRUE(garbage.gone());
}

// Regression: a run's script thread built its Global while the analysis thread's collection after a
// job still ran. A guard asked for meanwhile begins once the collection has ended.
TEST(ThreadedCollector, AnInterpreterAskingToBeginDuringACollectionWaitsForItsEnd)
{
    std::promise<void> collecting;
    std::atomic<bool> begun{false};
    std::thread interpreter([&, running = collecting.get_future()] {
        running.wait();
        const VqsCollectionGuard guard;
        begun = true;
    });
    bool begunDuringCollection = false;
    {
        // The collection lasts until the guard has begun, or long enough for it to begin if it could.
        const WatchedGarbage garbage([&] {
            collecting.set_value();
            begunDuringCollection = waitUntil([&] { return begun.load(); }, std::chrono::milliseconds(300));
        });
        EXPECT_TRUE(vqsComplexValueManager.GC());
        EXPECT_TRUE(garbage.gone());
    }
    interpreter.join();
    EXPECT_FALSE(begunDuringCollection);
    EXPECT_TRUE(begun);
}
