// An agent lost once the project has ended, in single-agent mode. For a front end whose run ends
// with the project (the batch console), the result the project ended with is final: the end of the
// run may have ended the application a script started, and the summary is the last word, with no
// failure result and no Error after it. The next launch or run counts a loss again. The IDE stays
// connected after the end, and there a lost agent is still an unexpected disconnection.

#include "agent_fixture.h"

#include "batch_console.h"
#include "vqs/vqsglobal.h"

#include <algorithm>

using namespace agenttest;

namespace {

struct EndCase {
    const char* name;
    std::wstring script;
    int errorLimit;
    // What the run ended with.
    int failure;
    int succeeded;
    std::wstring failedLine;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class LossAfterTheEnd : public AgentTest, public testing::WithParamInterface<EndCase> {
protected:
    // The agent goes as the end-of-project message is written: its loss is handled after the end.
    void leaveAtTheEnd(TestAgent& agent)
    {
        runner->userMessageCallback = [this, record = runner->userMessageCallback, &agent](const VqUserMessage* m) {
            record(m);
            if (m->type == umtEndProject)
                agent.leave();
        };
    }
    // The texts written after the summary's last line.
    std::vector<std::wstring> afterTheSummary(const std::wstring& failedLine)
    {
        const std::vector<std::wstring> all = texts();
        const auto summary = std::find(all.begin(), all.end(), failedLine);
        EXPECT_NE(summary, all.end()) << "no summary";
        return summary == all.end() ? all : std::vector<std::wstring>(summary + 1, all.end());
    }
    bool lossHandled()
    {
        return pumpUntil([&] {
            return module().agentCount() == 0 && runner->getState() == VqRunnerBase::stProjectSet &&
                   !wxAppConsole::GetInstance()->HasPendingEvents();
        });
    }
};

const std::wstring lostInfo = L"Agent disconnected. Application id=A";
const std::wstring lostError = L"Unexpected Agent disconnection. Will terminate.";

} // namespace

TEST_P(LossAfterTheEnd, KeepsTheResultTheRunEndedWith)
{
    const EndCase& c = GetParam();
    runner->endIsFinal = true;
    launchProject({c.script});
    runner->errorLimit = c.errorLimit;
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"A");
    leaveAtTheEnd(*agent);
    runner->run();
    ASSERT_TRUE(lossHandled());
    EXPECT_EQ(runner->failureResult, c.failure);
    EXPECT_EQ(runner->scriptsStarted, 1);
    EXPECT_EQ(runner->scriptsSucceeded, c.succeeded);
    // The loss is told as what it is, and nothing after the summary contradicts it.
    EXPECT_EQ(afterTheSummary(c.failedLine), std::vector<std::wstring>{lostInfo});
    EXPECT_FALSE(hasText(lostError));
    EXPECT_FALSE(module().isSocketOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LossAfterTheEnd,
    testing::Values(EndCase{"Passed", L"trace('ran');", 0, VqRunnerBase::frNone, 1, L"0 script(s) failed"},
                    EndCase{"ScriptFailed", L"verify(false);", 0, VqRunnerBase::frNone, 0, L"1 script(s) failed"},
                    EndCase{"ErrorLimitReached", L"verify(false);", 1, VqRunnerBase::frErrorLimit, 0,
                            L"1 script(s) failed"}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// What a run has ended with stands only until the next one begins: a launch, or a run from the idle
// state, counts a lost agent as a failure again.
TEST_F(LossAfterTheEnd, TheNextLaunchOrRunCountsALossAgain)
{
    runner->endIsFinal = true;
    // The script holds on while the project global "hold" is set.
    launchProject({L"trace('ran');\nwhile (getProjectGlobal('hold'))\n    pause(20);\n"});
    const std::unique_ptr<TestAgent> first = registeredAgent(L"A");
    leaveAtTheEnd(*first);
    runner->run();
    ASSERT_TRUE(lossHandled());
    ASSERT_EQ(runner->failureResult, VqRunnerBase::frNone);

    ASSERT_TRUE(runner->launch(L""));
    const std::unique_ptr<TestAgent> idle = registeredAgent(L"A");
    messages.clear();
    idle->leave();
    ASSERT_TRUE(lossHandled());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(texts(umtError | umtInfo), std::vector<std::wstring>{lostError});

    ASSERT_TRUE(runner->launch(L""));
    const std::unique_ptr<TestAgent> staying = registeredAgent(L"A");
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    runner->userMessageCallback = [this, record = runner->userMessageCallback, &staying](const VqUserMessage* m) {
        record(m);
        if (m->text == L"ran")
            staying->leave();
    };
    Omrel::Containers::Map<std::wstring, std::wstring> hold;
    hold.insert(L"hold", L"yes");
    Omrel::VQS::VqsGlobalImp::addGlobalVals(hold);
    messages.clear();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_TRUE(hasText(lostError));
}

// Without a final result, an agent that goes after the end, while the runner is idle, is lost as
// ever: the Error after the summary, the agent-lost result, and the runner back at the project.
TEST_F(LossAfterTheEnd, WhereTheEndIsNotFinalTheLossFailsTheRun)
{
    launchProject({L"trace('ran');"});
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"A");
    leaveAtTheEnd(*agent);
    runner->run();
    ASSERT_TRUE(lossHandled());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(afterTheSummary(L"0 script(s) failed"), std::vector<std::wstring>{lostError});
}

// The batch console's run, its agent lost by the server right after the summary's last line, before
// the console has closed: as when the application that the run's end ended goes. The run ends as its
// summary says, and the output with it.
TEST_F(LossAfterTheEnd, TheBatchRunEndsAsItsSummarySays)
{
    addScript("a.vqs", L"trace('ran');");
    ASSERT_TRUE(project.save((dir / "test.vqp").string()));
    BatchConsoleOutput console(dir.path);
    ASSERT_TRUE(console.open(dir / "test.vqp"));
    ASSERT_TRUE(runner->launch(L""));
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"A");
    runner->userMessageCallback = [this, print = runner->userMessageCallback](const VqUserMessage* m) {
        print(m);
        if (m->text == L"0 script(s) failed")
            module().getMessenger()->disconnect();
    };
    runner->run();
    ASSERT_TRUE(pumpUntil([] { return VqConsole::console == nullptr; }));
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    EXPECT_EQ(runner->scriptsSucceeded, 1);
    const std::string text = console.text();
    EXPECT_NE(text.find("ran\n\nProject execution finished.\n1 script(s) succeeded\n0 script(s) failed\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Unexpected Agent disconnection."), std::string::npos) << text;
}
