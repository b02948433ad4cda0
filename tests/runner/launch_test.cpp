// Launching: the agent server on its port, a launch the module refuses, the wait for an agent.

#include "support/launch_stubs.h"
#include "support/runner_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Drives the shared runner through launches that are refused, fail, wait or time out, and checks
// the messages, the runner's state and whether the agent socket is open afterwards. A test sets
// its options and scripts first and hands them over with setProject(), then calls run() or
// launch(). Where the outcome comes through the event loop, pumpUntil() or runToEnd() turns that
// loop until it shows. Plain sockets on the module's port play a silent client or a rival
// listener.
int connectToAgentPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(runner->getFlexModule()->getAgentPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(RunnerTest, LaunchWithoutProjectFails)
{
    EXPECT_FALSE(runner->launch(L""));
    EXPECT_EQ(texts(), std::vector<std::wstring>{L"Cannot launch without project."});
    EXPECT_EQ(runner->getState(), VqRunnerBase::stInited);
}

TEST_F(RunnerTest, LaunchOfAnApplicationFailsClearlyAndClosesTheServer)
{
    LaunchStubs stubs;
    stubs.defaultBrowser("");
    addScript("a.vqs", L"var a = 1;");
    options().launchBrowser(true);
    setProject();
    runner->run();
    // run() meets the failure before it returns, so the message is already there without turning
    // the event loop. The size is asserted because the lines below index the list.
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, L"Could not launch application. No default web browser is set.)");
    EXPECT_EQ(seen()[0].type, umtError);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_FALSE(runner->getFlexModule()->isSocketOpen());
}

TEST_F(RunnerTest, WaitForAgentMeetsTheLaunchTimeout)
{
    addScript("a.vqs", L"var a = 1;");
    options().waitForAgent(true);
    setProject();
    // Must be set before run(), which starts the wait. A short limit keeps the test from sitting
    // through the ordinary one.
    runner->launchTimeout = 200;
    runner->run();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stPrepareToRun);
    EXPECT_TRUE(runner->getFlexModule()->isSocketOpen());
    EXPECT_EQ(texts(), std::vector<std::wstring>{
                           L"Application launched (process id=0). Waiting for connection from agent..."});
    // The timeout is delivered by the event loop, so the waiting state and the open socket checked
    // above hold until pumping begins. Giving up must undo both: back to the project state, socket
    // closed.
    ASSERT_TRUE(pumpUntil([&] { return runner->failureResult != VqRunnerBase::frNone; }));
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frLaunchTimeout);
    EXPECT_EQ(texts().back(), L"Time out waiting for connection from agent. Terminating...");
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_FALSE(runner->getFlexModule()->isSocketOpen());
}

TEST_F(RunnerTest, LaunchTimerAfterTheRunDoesNothing)
{
    addScript("a.vqs", L"var a = 1;");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    messages.clear();
    // Imitates a launch timer event that arrives late. ProcessEvent() calls the handler directly,
    // and the messages were cleared just before, so anything seen afterwards could only come from
    // this event.
    wxTimerEvent event(runner->launchTimer);
    runner->ProcessEvent(event);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
}

TEST_F(RunnerTest, RunFromLaunchedStateWithWaitForAgentSaysItWaits)
{
    addScript("a.vqs", L"var a = 1;");
    options().waitForAgent(true);
    setProject();
    // The launch succeeds although no agent has come and rests in stLaunched. The run() that
    // follows must not start the script yet: it moves on to stPrepareToRun and reports the wait.
    ASSERT_TRUE(runner->launch(L""));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stLaunched);
    runner->run();
    EXPECT_EQ(texts().back(), L"Waiting for connection from agent to run.");
    EXPECT_EQ(runner->getState(), VqRunnerBase::stPrepareToRun);
    // No agent ever connects here, so the stop is what ends the wait, and the state is back before
    // the call returns.
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

TEST_F(RunnerTest, AcceptAlwaysKeepsTheServerOpenAcrossRuns)
{
    options().acceptConnectionAlways(true);
    addScript("a.vqs", L"var a = 1;");
    setProject();
    // With this option the socket opens as soon as the project is set, before any launch, which is
    // why the client below can connect now.
    ASSERT_TRUE(runner->getFlexModule()->isSocketOpen());
    // A connection that never shakes hands registers no agent.
    const int fd = connectToAgentPort();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(runner->canStartRecord());

    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Terminated."); }));
    // The end of a run must leave this socket alone, and the silent client, still connected, must
    // not have been given a messenger.
    EXPECT_TRUE(runner->getFlexModule()->isSocketOpen());
    EXPECT_EQ(runner->getFlexModule()->getMessenger(), nullptr);
    options().acceptConnectionAlways(false);
    runner->projectOptionsChanged();
    EXPECT_FALSE(runner->getFlexModule()->isSocketOpen());
    close(fd);
}

TEST_F(RunnerTest, PortTakenAbortsTheLaunch)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // earlier tests leave connections in TIME_WAIT
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(runner->getFlexModule()->getAgentPort());
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Binding alone would not reliably block the port: on Linux, two sockets that both set
    // SO_REUSEADDR may share one until either of them listens.
    ASSERT_EQ(listen(fd, 1), 0);
    addScript("a.vqs", L"var a = 1;");
    setProject();
    EXPECT_FALSE(runner->launch(L""));
    // The port has to stay occupied until launch() has returned, so it is released only here.
    close(fd);
    EXPECT_EQ(texts(), std::vector<std::wstring>{L"Could not listen on port " +
                                                 std::to_wstring(runner->getFlexModule()->getAgentPort()) +
                                                 L" (is another Vanquil instance running?). Launch aborted."});
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

} // namespace
