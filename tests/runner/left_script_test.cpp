// A script that a stop left to end on its own: while it runs, no other script starts by any road and
// no stop waits for it again; once it ends, runs start as before.

#include "support/held_script.h"
#include "support/runner_fixture.h"
#include "support/test_agent.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace Omrel::VQS;

namespace {

const std::wstring refusal = L"The script that did not stop in time is still running: no run can start and no "
                             L"project can be opened or closed until it ends.";

class LeftScriptTest : public RunnerTest {
protected:
    LeftScriptTest()
    {
        // Only the stop that gives up need not take its full time here.
        runner->scriptStopTimeout = 100;
    }
    ~LeftScriptTest() override
    {
        // The runner's end joins the script thread.
        for (const std::unique_ptr<Gate>& gate : gates)
            gate->release();
    }

    // The gate the scripts' Held objects wait at from now on.
    Gate& newGate()
    {
        heldGate = gates.emplace_back(std::make_unique<Gate>()).get();
        return *heldGate;
    }

    // A project of one script, which holds at the gate until it is opened.
    void setHeldProject()
    {
        addScript("held.vqs", L"trace('before');\nnew Held().hold();\ntrace('after');\n");
        setProject();
    }

    // Runs the project until its script holds, and stops it: the stop gives up on it.
    void leaveScriptRunning()
    {
        runner->run();
        ASSERT_TRUE(heldGate->waitUntilHeld());
        runner->stop(VqRunnerBase::sfStop);
        ASSERT_TRUE(runner->scriptThread.leftRunning());
        ASSERT_TRUE(hasText(L"The script did not stop in time; it is left to end on its own."));
    }

    long count(const std::wstring& text)
    {
        const std::vector<std::wstring> all = texts();
        return std::count(all.begin(), all.end(), text);
    }

    VqRunnerFlex& module() { return *runner->getFlexModule(); }

    std::vector<std::unique_ptr<Gate>> gates;
};

TEST_F(LeftScriptTest, EveryRoadToAScriptStartIsRefusedWhileItRunsAndRunsOnceItHasEnded)
{
    Gate& gate = newGate();
    setHeldProject();
    ASSERT_NO_FATAL_FAILURE(leaveScriptRunning());
    ASSERT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    struct Road {
        const char* name;
        bool waitsForAgent;
        std::function<void()> start;
        VqRunnerBase::State stateAfter;
    };
    const Road roads[] = {
        {"run", false, [] { runner->run(); }, VqRunnerBase::stProjectSet},
        {"step over", false, [] { runner->stepOver(); }, VqRunnerBase::stProjectSet},
        {"step into", false, [] { runner->stepInto(); }, VqRunnerBase::stProjectSet},
        // Left waiting, the run would start when the agent comes.
        {"run after a launch", true, [] { runner->run(); }, VqRunnerBase::stLaunched},
        {"step over after a launch", true, [] { runner->stepOver(); }, VqRunnerBase::stLaunched},
        {"step into after a launch", true, [] { runner->stepInto(); }, VqRunnerBase::stLaunched},
    };
    for (const Road& road : roads) {
        options().waitForAgent(road.waitsForAgent);
        if (road.waitsForAgent) {
            ASSERT_TRUE(runner->launch(L"")) << road.name;
        }
        const long refusals = count(refusal);
        road.start();
        EXPECT_EQ(count(refusal), refusals + 1) << road.name;
        EXPECT_EQ(runner->getState(), road.stateAfter) << road.name;
        if (road.waitsForAgent) {
            auto agent = std::make_unique<TestAgent>(module().getAgentPort());
            agent->connect(L"app");
            ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle)) << road.name;
            EXPECT_TRUE(handleQueuedEvents()) << road.name;
            agent.reset();
            ASSERT_TRUE(waitForState(VqRunnerBase::stProjectSet)) << road.name;
        }
        EXPECT_EQ(count(L"Starting script held.vqs"), 1) << road.name;
        EXPECT_TRUE(runner->scriptThread.leftRunning()) << road.name;
    }
    EXPECT_FALSE(hasText(L"Waiting for connection from agent to run."));

    // Let go, the script ends at its next statement. A run asked for before its end event is taken
    // joins it and starts, and that late event changes nothing of the new run.
    options().waitForAgent(false);
    ASSERT_TRUE(handleQueuedEvents());
    gate.release();
    // No other thread queues events here: the first is the script's end.
    ASSERT_TRUE(waitUntil([] { return wxAppConsole::GetInstance()->HasPendingEvents(); }));
    runner->run();
    EXPECT_EQ(count(L"Starting script held.vqs"), 2);
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_EQ(count(L"before"), 2);
    EXPECT_EQ(count(L"after"), 1);
    EXPECT_EQ(count(L"1 script(s) succeeded"), 1);
    EXPECT_EQ(count(refusal), static_cast<long>(std::size(roads)));
}

// The batch console's end sets no project, which stops the run again: with the agent still there,
// that stop met the script once more and waited its time again, as Terminate Application did.
TEST_F(LeftScriptTest, ALaterStopNeitherStopsNorWaitsForTheScriptAgain)
{
    setHeldProject();
    const std::pair<const char*, std::function<void()>> laterStops[] = {
        {"Stop", [] { runner->stop(VqRunnerBase::sfStop); }},
        {"Terminate Application", [] { runner->stop(VqRunnerBase::sfTerminate); }},
        {"no project", [] { runner->setProject(nullptr); }},
    };
    for (const auto& [name, laterStop] : laterStops) {
        Gate& held = newGate();
        setProject();
        messages.clear();
        runner->scriptStopTimeout = 100;
        ASSERT_TRUE(runner->launch(L"")) << name;
        auto agent = std::make_unique<TestAgent>(module().getAgentPort());
        agent->connect(L"app");
        ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle)) << name;
        ASSERT_NO_FATAL_FAILURE(leaveScriptRunning());
        ASSERT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle) << name;
        // Should the later stop wait after all, the gate opens late and the checks below fail.
        runner->scriptStopTimeout = 120000;
        std::atomic<bool> stopReturned = false;
        std::thread lateRelease([&] {
            if (!waitUntil([&] { return stopReturned.load(); }, std::chrono::seconds(20)))
                held.release();
        });
        laterStop();
        stopReturned = true;
        lateRelease.join();
        EXPECT_TRUE(runner->scriptThread.leftRunning()) << name;
        EXPECT_EQ(count(L"Stopping script execution."), 1) << name;
        EXPECT_EQ(count(L"The script did not stop in time; it is left to end on its own."), 1) << name;
        held.release();
        ASSERT_TRUE(pumpUntil([] { return !runner->scriptThread.running(); })) << name;
        agent.reset();
        ASSERT_TRUE(runToEnd()) << name;
        ASSERT_TRUE(handleQueuedEvents()) << name;
    }
}

} // namespace
