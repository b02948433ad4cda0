// Stopping a run: during a script, while it starts, by the time limit, with a script that will not
// stop; the limit ends with the run, and the stopped script's end event with it.

#include "support/event_loop.h"
#include "support/held_script.h"
#include "support/runner_fixture.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

using namespace Omrel::VQS;

namespace {

TEST_F(RunnerTest, StopDuringAScriptEndsItWithoutSummary)
{
    addScript("loop.vqs", L"var n = 0;\nwhile (true) { n++; }");
    addScript("next.vqs", L"var never = 1;");
    setProject();
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return runner->scriptThread.running(); }));
    pumpFor(50);
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    ASSERT_TRUE(handleQueuedEvents());  // the script-end event sees a stopped run and starts nothing
    const std::vector<std::wstring> expected = {L"Starting script loop.vqs", L"Stopping script execution."};
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(runner->scriptsSucceeded, 0);
    EXPECT_TRUE(runner->restartFromFirst);
}

TEST_F(RunnerTest, StopWhileTheScriptThreadStartsIsNotLost)
{
    addScript("loop.vqs", L"while (true) { }");
    setProject();
    for (int i = 0; i < 20; ++i) {
        runner->run();
        ASSERT_TRUE(runner->scriptThread.running());
        runner->stop(VqRunnerBase::sfStop);  // returns only once the script has ended
        EXPECT_FALSE(runner->scriptThread.running());
        ASSERT_TRUE(handleQueuedEvents());
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    }
}

TEST_F(RunnerTest, TerminateWritesTerminated)
{
    addScript("loop.vqs", L"while (true) { }");
    setProject();
    runner->run();
    runner->stop(VqRunnerBase::sfTerminate);
    EXPECT_EQ(texts().back(), L"Terminated.");
    messages.clear();
    runner->stop(VqRunnerBase::sfTerminate);  // nothing left to stop: not even the message
    EXPECT_TRUE(seen().empty());
}

TEST_F(RunnerTest, LimitTimerEndsALongRun)
{
    addScript("loop.vqs", L"while (true) { }");
    setProject();
    ASSERT_TRUE(runner->launchAndRun(L"", 1, 0));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Execution time out. Terminating..."); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frExecTimeout);
    EXPECT_FALSE(hasText(L"Project execution finished."));
}

// Regression: a limit of 2148 seconds or more (INT_MAX included) ran out at once, because the
// toolkit's console timer cannot hold that long an interval.
TEST_F(RunnerTest, LongTimeLimitsLastAndAreCappedAtAMillionSeconds)
{
    using std::chrono::milliseconds;
    addScript("wait.vqs", L"pause(60000);");
    setProject();
    struct Case {
        int seconds;
        milliseconds limit; // 0: no limit
    };
    const Case cases[] = {
        {1, milliseconds(1000)},
        {2148, milliseconds(2148000)},
        {999999, milliseconds(999999000)},
        {1000000, milliseconds(1000000000)},
        {std::numeric_limits<int>::max(), milliseconds(1000000000)},
        {0, milliseconds(0)},
        {-1, milliseconds(0)},
        {std::numeric_limits<int>::min(), milliseconds(0)},
    };
    for (const Case& c : cases) {
        // Timers fire in the order of their deadlines: a limit that ran out at once would come before
        // this one, started first and due well before any limit.
        wxTimer later;
        bool laterFired = false;
        bool limitFiredFirst = false;
        later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            laterFired = true;
            limitFiredFirst = hasText(L"Execution time out. Terminating...");
        });
        later.StartOnce(300);
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(runner->launchAndRun(L"", c.seconds, 0)) << c.seconds;
        const auto after = std::chrono::steady_clock::now();
        EXPECT_EQ(runner->limitTimer.IsRunning(), c.limit.count() != 0) << c.seconds;
        if (c.limit.count() != 0) {
            EXPECT_GE(runner->limitTimer.deadline(), before + c.limit) << c.seconds;
            EXPECT_LE(runner->limitTimer.deadline(), after + c.limit) << c.seconds;
        }
        ASSERT_TRUE(pumpUntil([&] { return laterFired; })) << c.seconds;
        EXPECT_FALSE(limitFiredFirst) << c.seconds;
        runner->stop(VqRunnerBase::sfStop);
        ASSERT_TRUE(runToEnd()) << c.seconds;
        // The stopped script's end event belongs to this run, not to the next one.
        ASSERT_TRUE(handleQueuedEvents()) << c.seconds;
    }
}

TEST_F(RunnerTest, LimitTimerStopsWhenTheRunEnds)
{
    addScript("quick.vqs", L"var a = 1;");
    setProject();
    ASSERT_TRUE(runner->launchAndRun(L"", 1, 0));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(runner->limitTimer.IsRunning());
    // Timers fire in the order of their deadlines: a limit still armed would come before this one.
    wxTimer later;
    bool laterFired = false;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { laterFired = true; });
    later.StartOnce(1300);
    ASSERT_TRUE(pumpUntil([&] { return laterFired; }));
    EXPECT_FALSE(hasText(L"Execution time out. Terminating..."));
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
}

TEST_F(RunnerTest, ProjectChangeStopsARunningScript)
{
    addScript("loop.vqs", L"while (true) { }");
    setProject();
    runner->run();
    runner->setProject(nullptr);
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stInited);
}

TEST_F(RunnerTest, AScriptThatWillNotStopIsLeftBehindAndTheRunStillEnds)
{
    // Regression: the stop waited for the script thread for ever, and with it the main loop.
    Gate held;
    heldGate = &held;
    addScript("held.vqs", L"new Held().hold();\ntrace('after');");
    addScript("next.vqs", L"trace('next');");
    setProject();
    runner->scriptStopTimeout = 300;
    runner->run();
    ASSERT_TRUE(held.waitUntilHeld());
    // Should the stop wait for the script after all, the gate opens late and the checks below fail.
    std::atomic<bool> stopReturned = false;
    std::thread lateRelease([&] {
        if (!waitUntil([&] { return stopReturned.load(); }))
            held.release();
    });
    runner->stop(VqRunnerBase::sfStop);
    stopReturned = true;
    lateRelease.join();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_TRUE(runner->scriptThread.running());
    EXPECT_EQ(texts().back(), L"The script did not stop in time; it is left to end on its own.");

    // Let go, the script ends at its next statement, and the run, over, starts nothing more.
    held.release();
    ASSERT_TRUE(pumpUntil([&] { return !runner->scriptThread.running(); }));
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_FALSE(hasText(L"after"));
    EXPECT_FALSE(hasText(L"Starting script next.vqs"));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

// Regression: the end event of a script that a stop had joined, taken after the next run started,
// made the main thread wait for that run's script until it ended.
TEST_F(RunnerTest, TheEndOfAScriptAStopJoinedDoesNotHoldTheNextRun)
{
    addScript("long.vqs", L"trace('long');\npause(600000);\n");
    setProject();
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"long"); }));
    runner->stop(VqRunnerBase::sfStop);
    ASSERT_FALSE(runner->scriptThread.running());
    runner->run();
    ASSERT_TRUE(runner->scriptThread.running());
    // Should the late event wait for the new script, that script is ended late and the checks below fail.
    std::atomic<bool> handled = false;
    std::thread lateEnd([&] {
        if (!waitUntil([&] { return handled.load(); }, std::chrono::seconds(20)))
            runner->parser.setExecFlag(VqsParser::efTerminate);
    });
    ASSERT_TRUE(handleQueuedEvents());
    handled = true;
    lateEnd.join();
    EXPECT_TRUE(runner->scriptThread.running());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRunning);
    runner->stop(VqRunnerBase::sfStop);
    ASSERT_TRUE(handleQueuedEvents());
    const std::vector<std::wstring> all = texts();
    EXPECT_EQ(std::count(all.begin(), all.end(), L"Starting script long.vqs"), 2);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

} // namespace
