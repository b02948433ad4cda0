// The agent server and its registry: the address it listens on, what the loss of an agent does by
// the project's options, and what each kind of stop does to the agents and the application.

#include "agent_fixture.h"

#include "ide/vqconfig.h"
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
    EXPECT_TRUE(pumpUntil([&] {
        return !module().launchedApp.callMethod(&runner->parser, L"isRunning", {}).toBool();
    }));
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
    EXPECT_EQ(agent->commands().back(), acDisconnect);
}
