// The agents' own messages dispatched by code, before and after the handshake, and the notifications
// the agents are sent: the runner's state, the preferences, the end of an execution.

#include "agent_fixture.h"

#include "ide/vqconfig.h"
#include "support/process_gone.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsprocess.h"

#include <algorithm>

using namespace agenttest;

namespace {

struct DispatchCase {
    const char* name;
    bool registered;
    int32_t cmd;
    // What the agent gets back: 770 under the connection's next id, 769 under the message's, or
    // nothing (0).
    int32_t answer;
    // The trace line; "#" stands for the message's id.
    std::string trace;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Dispatch : public AgentTest, public testing::WithParamInterface<DispatchCase> {};

} // namespace

TEST_P(Dispatch, AnswersByCode)
{
    const DispatchCase& c = GetParam();
    launchProject();
    const std::unique_ptr<TestAgent> agent = c.registered ? registeredAgent() : newAgent();
    // Registered: 768, then 258 and 266 under the ids 1 and 3.
    const size_t before = c.registered ? 3 : 0;
    const uint32_t nextSystemId = c.registered ? 5 : 1;
    ASSERT_TRUE(waitFrames(*agent, before));
    TraceLog trace;
    const uint32_t id = agent->send(c.cmd);
    // Handled in order on one connection: once this one is answered, so was the message before it.
    agent->send(999);
    const size_t answers = c.answer == 0 ? 1 : 2;
    ASSERT_TRUE(waitFrames(*agent, before + answers));
    const std::vector<AgentFrame> frames = agent->frames();
    ASSERT_EQ(frames.size(), before + answers);
    if (c.answer != 0) {
        EXPECT_EQ(frames[before].cmd, c.answer);
        EXPECT_TRUE(frames[before].payload.empty());
        EXPECT_EQ(frames[before].id, c.answer == acReplyInvalidCommand ? nextSystemId : id);
    }
    EXPECT_EQ(frames.back().cmd, acReplyInvalidCommand);
    std::string expected = c.trace;
    if (const size_t hash = expected.find('#'); hash != std::string::npos)
        expected.replace(hash, 1, std::to_string(id));
    EXPECT_TRUE(trace.has(expected)) << expected;
    EXPECT_EQ(module().agentCount(), c.registered ? 1u : 0u);
    EXPECT_FALSE(agent->connectionClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Dispatch,
    testing::Values(
        DispatchCase{"DisconnectFromTheAgent", true, acDisconnect, acReplyInvalidCommand, "Rcv invalid command: 2"},
        DispatchCase{"Unknown", true, 1000, acReplyInvalidCommand, "Rcv invalid command: 1000"},
        DispatchCase{"Zero", true, 0, acReplyInvalidCommand, "Rcv invalid command: 0"},
        DispatchCase{"SystemCode", true, acCallMethod, acReplyInvalidCommand, "Rcv invalid command: 260"},
        DispatchCase{"RecordingRequest", true, acRecordingStateRequest, acReplyFailed,
                     "Rcv command=5, id=#, paramSize=0"},
        DispatchCase{"RecordedAction", true, acRecordedAction, 0, "Rcv command=3, id=#, paramSize=0"},
        DispatchCase{"RecordedVerification", true, acRecordedVerification, 0, "Rcv command=4, id=#, paramSize=0"},
        DispatchCase{"UnclaimedOk", true, acReplyOk, 0, "Rcv command=768, id=#, paramSize=0"},
        DispatchCase{"UnclaimedFailure", true, acReplyFailed, 0, "Rcv record: #(Error)"},
        DispatchCase{"UnclaimedInvalid", true, acReplyInvalidCommand, 0, "Rcv record: #(Invalid Cmd) "},
        DispatchCase{"RecordingRequestBeforeHandshake", false, acRecordingStateRequest, acReplyInvalidCommand,
                     "Rcv invalid command: 5"},
        DispatchCase{"RecordedActionBeforeHandshake", false, acRecordedAction, acReplyInvalidCommand,
                     "Rcv invalid command: 3"},
        DispatchCase{"OkBeforeHandshake", false, acReplyOk, 0, "Rcv reply 768, id=#, before the handshake: dropped"},
        DispatchCase{"FailureBeforeHandshake", false, acReplyFailed, 0,
                     "Rcv reply 769, id=#, before the handshake: dropped"}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

TEST_F(AgentTest, ASecondConnectFromARegisteredAgentIsInvalid)
{
    options().allowMultiConnection(true);
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"A");
    ASSERT_TRUE(waitFrames(*agent, 3));
    agent->connect(L"B");
    ASSERT_TRUE(waitFrames(*agent, 4));
    EXPECT_EQ(agent->frames()[3].cmd, acReplyInvalidCommand);
    EXPECT_EQ(module().agentCount(), 1u);
    EXPECT_FALSE(module().messengerExists(L"B"));
}

TEST_F(AgentTest, PreferencesGoToEveryAgent)
{
    options().allowMultiConnection(true);
    launchProject();
    const std::unique_ptr<TestAgent> a = registeredAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    ASSERT_TRUE(waitFrames(*a, 3));
    // The second joined the first one's launch: answered, and told nothing more while idle.
    ASSERT_TRUE(waitFrames(*b, 1));
    prefs.verboseLocator = true;
    runner->preferencesChanged();
    prefs.verboseLocator = false;
    EXPECT_EQ(described(*a, 4).back(), L"266 {genLocatorsWithId:false, genVerboseLocators:true}");
    EXPECT_EQ(described(*b, 2).back(), L"266 {genLocatorsWithId:false, genVerboseLocators:true}");
}

TEST_F(AgentTest, OnlyStatesFromConnectedIdleOnAreSent)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    ASSERT_TRUE(waitFrames(*agent, 3));
    runner->setState(VqRunnerBase::stPrepareToRun);
    runner->setState(VqRunnerBase::stRecordingReady);
    runner->setState(VqRunnerBase::stConnectedIdle);
    const std::vector<std::wstring> frames = described(*agent, 5);
    EXPECT_EQ(std::vector<std::wstring>(frames.begin() + 3, frames.end()),
              (std::vector<std::wstring>{L"258 {state:12}", L"258 {state:6}"}));
}

// Regression: a break reached on the script thread walked the agents there while the main thread
// could change them. The main thread now sends it, in order with the states around it.
TEST_F(AgentTest, ABreakOnTheScriptThreadIsSentInOrder)
{
    runner->debugMode = true;
    launchProject({L"debugger;\nvar a = 1;"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    ASSERT_TRUE(waitFrames(*agent, 3));
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    ASSERT_TRUE(waitFrames(*agent, 5));
    runner->run();
    ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle));
    const std::vector<std::wstring> frames = described(*agent, 7);
    EXPECT_EQ(std::vector<std::wstring>(frames.begin() + 3, frames.end()),
              (std::vector<std::wstring>{L"258 {state:7}", L"258 {state:8}", L"258 {state:7}", L"258 {state:6}"}));
}

TEST_F(AgentTest, AStopTellsTheAgentsTheExecutionFinishes)
{
    launchProject({L"pause(60000);"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    ASSERT_TRUE(waitFrames(*agent, 3));
    runner->run();
    ASSERT_TRUE(waitFrames(*agent, 4));
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    const std::vector<std::wstring> frames = described(*agent, 6);
    EXPECT_EQ(std::vector<std::wstring>(frames.begin() + 3, frames.end()),
              (std::vector<std::wstring>{L"258 {state:7}", L"258 {state:6}", L"259"}));
}

// The normal end tells the agents nothing of its end, but ends what the scripts left behind.
TEST_F(AgentTest, TheNormalEndSendsNoFinishButEndsTheRunsLeftovers)
{
    launchProject({L"setProjectGlobal('k', 1);"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    ASSERT_TRUE(waitFrames(*agent, 3));
    // A process a script started and left running, as the script library keeps it.
    const VqsValue process = Omrel::VQS::VqsProcessClass::constructorFuncImp();
    process.callMethod(&runner->parser, L"Process", {VqsValue(L"sleep 60")});
    ASSERT_TRUE(process.callMethod(&runner->parser, L"isRunning", {}).toBool());
    const long pid = Omrel::VQS::getVqsProcessPid(process);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(commandsSoFar(*agent), (std::vector<int32_t>{768, 258, 266, 258, 258}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    {
        std::lock_guard lock(Omrel::VQS::VqsGlobalImp::globalValsMutex);
        EXPECT_EQ(Omrel::VQS::VqsGlobalImp::globalVals.size(), 0u);
    }
    EXPECT_FALSE(process.callMethod(&runner->parser, L"isRunning", {}).toBool());
    // A child killed before it ran its program holds a copy of the agent server's socket until it
    // has died, which would keep the next test's server from its port.
    EXPECT_TRUE(pumpUntil([&] { return isGone(pid); }));
}
