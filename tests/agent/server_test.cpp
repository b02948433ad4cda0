// The agent server and its registry: the address it listens on, what the loss of an agent does by
// the project's options, and what each kind of stop does to the agents and the application.

#include "agent_fixture.h"

#include "ide/vqconfig.h"
#include "support/agent_port.h"
#include "support/process_gone.h"
#include "vqs/vqsprocess.h"

#include <algorithm>

using namespace agenttest;

namespace {

struct LossCase {
    const char* name;
    bool allowMulti;
    bool acceptAlways;
    std::vector<std::wstring> agents;
    // The agent that goes, by index.
    size_t lost;
    VqRunnerBase::State stateAfter;
    bool serverOpenAfter;
    std::vector<std::wstring> messages;
    int failure;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << c.name;
}

class Loss : public AgentTest, public testing::WithParamInterface<LossCase> {};

struct StopCase {
    const char* name;
    VqRunnerBase::StopFlag flag;
    bool closeBrowser;
    bool appKilled;
    bool agentKept;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopWithApplication : public AgentTest, public testing::WithParamInterface<StopCase> {};

// Another program listening on the agent port.
class PortHolder {
public:
    explicit PortHolder(unsigned short port) : fd(listenOn(port, INADDR_LOOPBACK)) { EXPECT_GE(fd, 0); }
    ~PortHolder()
    {
        if (fd >= 0)
            close(fd);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    const int fd;
};

} // namespace

TEST_F(AgentTest, TheServerListensOnTheLoopbackAddressUnlessRemoteAgentsAreAllowed)
{
    ASSERT_TRUE(module().openSocket());
    EXPECT_EQ(module().getServerAddress().IPAddress(), wxS("127.0.0.1"));
    EXPECT_EQ(module().getServerAddress().Service(), module().getAgentPort());
    prefs.allowRemoteAgents = true;
    const bool opened = module().openSocket();
    prefs.allowRemoteAgents = false;
    ASSERT_TRUE(opened);
    EXPECT_EQ(module().getServerAddress().IPAddress(), wxS("0.0.0.0"));
    module().closeSocket();
}

// Regression: with AcceptAlways the launch took the server for open, so when the port had been
// taken at the project's set-up, it waited a minute for an agent that could never connect.
TEST_F(AgentTest, WithAcceptAlwaysALaunchOpensTheServerThatCouldNotOpenBefore)
{
    options().acceptConnectionAlways(true);
    options().waitForAgent(true);
    const std::wstring refused = L"Could not listen on port " + std::to_wstring(module().getAgentPort()) +
                                 L" (is another Vanquil instance running?). Launch aborted.";
    {
        const PortHolder other(module().getAgentPort());
        setProject();
        ASSERT_FALSE(module().isSocketOpen());
        EXPECT_FALSE(runner->launch(L""));
        EXPECT_EQ(texts(umtError), (std::vector<std::wstring>{refused, refused}));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
        EXPECT_FALSE(runner->launchTimer.IsRunning());
    }
    ASSERT_TRUE(runner->launch(L""));
    EXPECT_TRUE(module().isSocketOpen());
    EXPECT_TRUE(runner->launchTimer.IsRunning());
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
}

TEST_F(AgentTest, AConnectionThatClosesBeforeItsConnectIsNeverReported)
{
    launchProject();
    {
        const std::unique_ptr<TestAgent> agent = newAgent();
    }
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Agent connection accepted. Application id=app"}));
}

TEST_P(Loss, FollowsTheProjectsOptions)
{
    const LossCase& c = GetParam();
    options().allowMultiConnection(c.allowMulti);
    options().acceptConnectionAlways(c.acceptAlways);
    launchProject();
    std::vector<std::unique_ptr<TestAgent>> agents;
    for (const std::wstring& id : c.agents)
        agents.push_back(registeredAgent(id));
    messages.clear();
    agents[c.lost]->leave();
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == c.agents.size() - 1; }));
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_EQ(runner->getState(), c.stateAfter);
    EXPECT_EQ(module().isSocketOpen(), c.serverOpenAfter);
    EXPECT_EQ(texts(umtInfo | umtError), c.messages);
    EXPECT_EQ(runner->failureResult, c.failure);
    const std::shared_ptr<VqMessenger> current = module().getMessenger();
    EXPECT_TRUE(current == nullptr || current->appId != c.agents[c.lost]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Loss,
    testing::Values(
        LossCase{"SingleAgent", false, false, {L"A"}, 0, VqRunnerBase::stProjectSet, false,
                 {L"Unexpected Agent disconnection. Will terminate."}, VqRunnerBase::frAgentLost},
        LossCase{"LastOfMulti", true, false, {L"A"}, 0, VqRunnerBase::stProjectSet, false,
                 {L"Agent disconnected. Application id=A"}, VqRunnerBase::frNone},
        LossCase{"LastWithAcceptAlways", false, true, {L"A"}, 0, VqRunnerBase::stProjectSet, true,
                 {L"Agent disconnected. Application id=A"}, VqRunnerBase::frNone},
        // The current agent goes and none replaces it: requests fail until a script selects one.
        LossCase{"CurrentOfTwo", true, false, {L"A", L"B"}, 0, VqRunnerBase::stConnectedIdle, true,
                 {L"Agent disconnected. Application id=A"}, VqRunnerBase::frNone},
        LossCase{"OtherOfTwo", true, false, {L"A", L"B"}, 1, VqRunnerBase::stConnectedIdle, true,
                 {L"Agent disconnected. Application id=B"}, VqRunnerBase::frNone}),
    [](const testing::TestParamInfo<LossCase>& info) { return info.param.name; });

// Regression: the run learnt of a lost agent only from a queued event. A script that failed for want
// of the agent could end the run first, and a batch run then ended with the exit code of a failed
// script instead of that of a lost agent.
TEST_F(AgentTest, ARunThatEndsBeforeTheLossIsHandledStillEndsAsAgentLost)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent(L"A");
    runner->setState(VqRunnerBase::stRunning);
    messages.clear();
    // The connection reports its loss; the run ends before the module's queued event is handled.
    module()._onMessengerStateChange(module().getMessenger().get(), VqMessenger::stDisconnected);
    runner->stop(VqRunnerBase::sfExecFinished);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    ASSERT_TRUE(handleQueuedEvents());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(texts(umtError), std::vector<std::wstring>{L"Unexpected Agent disconnection. Will terminate."});
}

// What each stop does to an application the module launched and to its agent, by CloseBrowser.
TEST_P(StopWithApplication, KillsAndLetsGoAsTheFlagAndCloseBrowserSay)
{
    const StopCase& c = GetParam();
    options().closeBrowser(c.closeBrowser);
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    // As the launch is to keep the application it started: the module's to end, not the run's
    // clean-up of the scripts' processes.
    module().launchedApp = Omrel::VQS::VqsProcessClass::constructorFuncImp();
    module().launchedApp.callMethod(&runner->parser, L"Process", {VqsValue(L"sleep 60")});
    ASSERT_TRUE(module().launchedApp.callMethod(&runner->parser, L"detach", {}).toBool());
    const long pid = Omrel::VQS::getVqsProcessPid(module().launchedApp);
    ASSERT_NE(pid, 0);
    messages.clear();
    runner->stop(c.flag);
    EXPECT_EQ(module().agentCount(), c.agentKept ? 1u : 0u);
    EXPECT_EQ(runner->getState(), c.agentKept ? VqRunnerBase::stConnectedIdle : VqRunnerBase::stProjectSet);
    EXPECT_EQ(module().isSocketOpen(), c.agentKept);
    EXPECT_EQ(hasText(L"Terminating application (process id=" + std::to_wstring(pid) + L")."), c.appKilled);
    EXPECT_EQ(module().launchedApp.callMethod(&runner->parser, L"isRunning", {}).toBool(), !c.appKilled);
    if (c.agentKept) {
        // Still answered: the connection stays.
        commandsSoFar(*agent);
    } else {
        EXPECT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
    }
    module().launchedApp.callMethod(&runner->parser, L"kill", {});
    // A child killed before it ran its program holds a copy of the agent server's socket until it
    // has died, which would keep the next test's server from its port.
    EXPECT_TRUE(pumpUntil([&] { return isGone(pid); }));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, StopWithApplication,
    testing::Values(StopCase{"Terminate", VqRunnerBase::sfTerminate, false, true, false},
                    StopCase{"Stop", VqRunnerBase::sfStop, true, false, true},
                    StopCase{"FinishedWithCloseBrowser", VqRunnerBase::sfExecFinished, true, true, false},
                    StopCase{"FinishedWithoutCloseBrowser", VqRunnerBase::sfExecFinished, false, false, true},
                    StopCase{"FailureWithCloseBrowser", VqRunnerBase::sfFailure, true, true, false},
                    StopCase{"FailureWithoutCloseBrowser", VqRunnerBase::sfFailure, false, false, true},
                    StopCase{"ProjectChangeWithCloseBrowser", VqRunnerBase::sfProjectChange, true, true, false},
                    StopCase{"ProjectChangeWithoutCloseBrowser", VqRunnerBase::sfProjectChange, false, false,
                             false}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(AgentTest, InMultiModeARunGoesOnWithTheAgentsLeft)
{
    options().allowMultiConnection(true);
    launchProject({L"selectApp('B'); trace(new Locator({id: 'x'}) => label);"});
    const std::unique_ptr<TestAgent> a = registeredAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    b->answerWith([&a](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd == acGetProperty) {
            a->leave();
            self.reply(frame, acReplyOk, VqsValue(L"from B"));
        }
    });
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"from B"});
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
}

TEST_F(AgentTest, AStopKeepsTheAgentsAProjectChangeLetsThemGo)
{
    options().allowMultiConnection(true);
    launchProject();
    const std::unique_ptr<TestAgent> a = registeredAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_EQ(module().agentCount(), 2u);

    runner->setProject(nullptr);
    EXPECT_EQ(module().agentCount(), 0u);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stInited);
    for (TestAgent* agent : {a.get(), b.get()}) {
        ASSERT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
        EXPECT_EQ(agent->commands().back(), acDisconnect);
    }
    EXPECT_TRUE(texts(umtError).empty());
}

TEST_F(AgentTest, TerminatingKillsTheApplicationTheModuleLaunched)
{
    launchProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    // As the launch keeps the application it started.
    module().launchedApp = Omrel::VQS::VqsProcessClass::constructorFuncImp();
    module().launchedApp.callMethod(&runner->parser, L"Process", {VqsValue(L"sleep 60")});
    const long pid = Omrel::VQS::getVqsProcessPid(module().launchedApp);
    ASSERT_NE(pid, 0);
    messages.clear();
    runner->stop(VqRunnerBase::sfTerminate);
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Terminating application (process id=" + std::to_wstring(pid) +
                                                      L").",
                                                  L"Terminated."}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_FALSE(module().isSocketOpen());
    ASSERT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
    EXPECT_FALSE(module().launchedApp.callMethod(&runner->parser, L"isRunning", {}).toBool());
    // A child killed before it ran its program holds a copy of the agent server's socket until it
    // has died, which would keep the next test's server from its port.
    EXPECT_TRUE(pumpUntil([&] { return isGone(pid); }));
}

TEST_F(AgentTest, WithAcceptAlwaysAnAgentMayComeBeforeTheRun)
{
    options().acceptConnectionAlways(true);
    options().waitForAgent(true);
    addScript("a.vqs", L"trace('ran');");
    setProject();
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"ran"});
    EXPECT_TRUE(module().isSocketOpen());
    EXPECT_EQ(module().agentCount(), 1u);

    // A launch that finds the agent there moves on at once, without waiting for one.
    runner->setState(VqRunnerBase::stProjectSet);
    ASSERT_TRUE(runner->launch(L""));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_FALSE(runner->launchTimer.IsRunning());

    // Switching AcceptAlways off while nothing is launched lets the agents go.
    runner->setState(VqRunnerBase::stProjectSet);
    options().acceptConnectionAlways(false);
    runner->projectOptionsChanged();
    EXPECT_FALSE(module().isSocketOpen());
    EXPECT_EQ(module().agentCount(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return agent->connectionClosed(); }));
    const std::vector<int32_t> codes = agent->commands();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), acDisconnect);
}
