// A project that has the runner launch its application: the program started, its agent accepted,
// the loader's agent sent the application's address, and the application killed at the end.

#include "runner/flexlaunchurl.h"
#include "support/launch_stubs.h"
#include "support/process_gone.h"
#include "support/test_agent.h"
#include "vqagentcmd.h"

#include <gtest/gtest.h>

namespace {

class LaunchProjectTest : public RunnerTest {
protected:
    LaunchProjectTest()
    {
        options().launchBrowser(true);
        options().waitForAgent(true);
        options().closeBrowser(true);
        addScript("a.vqs", L"trace('ran');");
        setProject();
    }
    VqRunnerFlex& module() { return *runner->getFlexModule(); }

    // Runs the project, waits for the stub to start and connects an agent for it.
    std::optional<StubRun> runUntilLaunched(const std::string& program)
    {
        runner->run();
        std::optional<StubRun> run;
        if (!pumpUntil([&] { return (run = stubs.runOf(program)).has_value(); }))
            return std::nullopt;
        agent = std::make_unique<TestAgent>(module().getAgentPort());
        agent->connect(L"app");
        return run;
    }

    LaunchStubs stubs;
    std::unique_ptr<TestAgent> agent;
};

TEST_F(LaunchProjectTest, CommandLaunchedAgentAcceptedApplicationKilledAtTheEnd)
{
    options().appLoadType(VqProjectOptions::altExecCommand);
    options().launchParam(L"mybrowser --port 1");
    const std::optional<StubRun> app = runUntilLaunched("mybrowser");
    ASSERT_TRUE(app) << testing::PrintToString(texts());
    EXPECT_EQ(app->args, (std::vector<std::wstring>{L"--port", L"1"}));
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(pumpUntil([&] { return isGone(app->pid); }));
    const std::wstring pid = std::to_wstring(app->pid);
    EXPECT_TRUE(hasText(L"Application launched (process id=" + pid + L"). Waiting for connection from agent..."));
    EXPECT_TRUE(hasText(L"ran"));
    EXPECT_TRUE(hasText(L"Terminating application (process id=" + pid + L")."));
    for (const AgentFrame& frame : agent->frames())
        EXPECT_NE(frame.cmd, acLoadApplication);
}

TEST_F(LaunchProjectTest, LoaderAgentIsSentTheExpandedAddress)
{
    options().appLoadType(VqProjectOptions::altUseLoader);
    options().launchParam(L"bin/../app/Main.swf?mode=test");
    prefs.launchKind = lkFirefox;
    const std::optional<StubRun> browser = runUntilLaunched("firefox");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->args, std::vector<std::wstring>{loaderPageURL(L"")});
    ASSERT_TRUE(runToEnd());
    std::wstring loaded;
    // The agent's thread reads the frames in its own time.
    EXPECT_TRUE(pumpUntil([&] {
        for (const AgentFrame& frame : agent->frames())
            if (frame.cmd == acLoadApplication)
                loaded = TestAgent::payloadOf(frame).getProperty(nullptr, L"appURL").toString(nullptr);
        return !loaded.empty();
    }));
    EXPECT_EQ(loaded, L"file://" + dir.path.wstring() + L"/app/Main.swf?mode=test");
    EXPECT_TRUE(pumpUntil([&] { return isGone(browser->pid); }));
}

// Once the agent has come, a script's closeBrowser() with no browser of its own closes the application.
TEST_F(LaunchProjectTest, CloseBrowserWithoutOpenBrowserKillsTheLaunchedApplication)
{
    options().closeBrowser(false);
    options().appLoadType(VqProjectOptions::altExecCommand);
    options().launchParam(L"mybrowser");
    addScript("b.vqs", L"closeBrowser();");
    const std::optional<StubRun> app = runUntilLaunched("mybrowser");
    ASSERT_TRUE(app);
    // The agent stays connected: the runner ends the run idle with it.
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Project execution finished."); }));
    EXPECT_TRUE(pumpUntil([&] { return isGone(app->pid); }));
    EXPECT_TRUE(hasText(L"2 script(s) succeeded"));
    EXPECT_FALSE(hasText(L"Terminating application (process id=" + std::to_wstring(app->pid) + L")."));
}

// A launched browser holding the server's socket would keep the port taken once the server closed.
TEST_F(LaunchProjectTest, LaunchedApplicationHoldsNoSocketOfTheRunner)
{
    options().closeBrowser(false);
    options().appLoadType(VqProjectOptions::altExecCommand);
    options().launchParam(L"mybrowser");
    const std::optional<StubRun> app = runUntilLaunched("mybrowser");
    ASSERT_TRUE(app);
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"Project execution finished."); }));
    // The agent goes: the runner closes the server, and the application runs on.
    agent.reset();
    ASSERT_TRUE(pumpUntil([&] { return !module().isSocketOpen(); }));
    ASSERT_FALSE(isGone(app->pid));
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(app->pid) + "/fd"))
        EXPECT_FALSE(std::filesystem::read_symlink(fd.path()).string().starts_with("socket:")) << fd.path();
    EXPECT_TRUE(module().openSocket());
}

} // namespace
