// Stopping a run: during a script, while it starts, by the time limit; the limit ends with the run.

#include "runner_fixture.h"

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
    pumpFor(50);  // the script-end event sees a stopped run and starts nothing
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
        pumpFor(1);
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
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Execution time out. Terminating..."); }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frExecTimeout);
    EXPECT_FALSE(hasText(L"Project execution finished."));
}

TEST_F(RunnerTest, LimitTimerStopsWhenTheRunEnds)
{
    addScript("quick.vqs", L"var a = 1;");
    setProject();
    ASSERT_TRUE(runner->launchAndRun(L"", 1, 0));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(runner->limitTimer.IsRunning());
    pumpFor(1300);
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

} // namespace
