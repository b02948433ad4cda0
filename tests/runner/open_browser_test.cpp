// Browsers opened and closed by scripts: the launch on the script thread, the Process object kept
// under "lastOpenBrowser", the end of the run, a failed launch, and a stop while a launch waits.

#include "runner/flexlaunchurl.h"
#include "support/launch_stubs.h"
#include "support/process_gone.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocessrequesthandler.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace Omrel::VQS;

// The front end's part: the main thread starts what the script thread asks for.
class ProcessRequests : public wxEvtHandler {
public:
    ProcessRequests() { serveProcessRequests(*this); }
    ~ProcessRequests() override { setProcessRequestHandler(nullptr); }
};

class OpenBrowserTest : public RunnerTest {
protected:
    VqRunnerFlex& module() { return *runner->getFlexModule(); }
    void runProject()
    {
        setProject();
        runner->run();
        ASSERT_TRUE(runToEnd());
    }
    // A script function that returns once the stub has recorded its run: the run's end kills what
    // the script opened, maybe before the stub could write.
    std::wstring waitForRun() const
    {
        return L"function waitForRun(name) {\n"
               L"    for (var i = 0; i < 1000 && fileGetContents('" +
               (stubs.dir / "runs").wstring() +
               L"/' + name) == false; i++)\n"
               L"        pause(20);\n"
               L"}\n";
    }
    bool gone(pid_t pid)
    {
        return pumpUntil([&] { return isGone(pid); });
    }

    ProcessRequests requests;
    LaunchStubs stubs;
};

TEST_F(OpenBrowserTest, OpensTheChosenBrowserAndCloseBrowserKillsItOnce)
{
    addScript("a.vqs", waitForRun() + L"var b = openBrowser('http://host/a b', BR_FIREFOX | BR_STANDALONE);\n"
                                      L"waitForRun('firefox');\n"
                                      L"trace(b.isRunning(), getProjectGlobal('lastOpenBrowser') == b);\n"
                                      L"trace(closeBrowser(), b.isRunning());\n"
                                      L"trace(closeBrowser(), getProjectGlobal('lastOpenBrowser') == b);");
    runProject();
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"true true", L"true false", L"true true"}))
        << testing::PrintToString(texts());
    const std::optional<StubRun> browser = stubs.runOf("firefox");
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->args, std::vector<std::wstring>{L"http://host/a b"});
    EXPECT_TRUE(gone(browser->pid));
}

TEST_F(OpenBrowserTest, ABrowserLeftOpenEndsWithTheRun)
{
    addScript("a.vqs", waitForRun() + L"openBrowser('http://host/', BR_FIREFOX);\nwaitForRun('firefox');");
    runProject();
    ASSERT_TRUE(stubs.runOf("firefox"));
    EXPECT_TRUE(gone(stubs.runOf("firefox")->pid));
}

TEST_F(OpenBrowserTest, ADetachedBrowserOutlivesTheRun)
{
    prefs.customLaunch = L"mybrowser";
    addScript("a.vqs", waitForRun() + L"openBrowser('http://host/', BR_CUSTOM).detach();\nwaitForRun('mybrowser');");
    runProject();
    ASSERT_TRUE(stubs.runOf("mybrowser"));
    EXPECT_FALSE(isGone(stubs.runOf("mybrowser")->pid));
}

TEST_F(OpenBrowserTest, ProjectLoadTypeAndPreferredBrowserByDefault)
{
    options().appLoadType(VqProjectOptions::altUseLoader);
    prefs.launchKind = lkFirefox;
    addScript("a.vqs", waitForRun() + L"openBrowser('app.swf');\nwaitForRun('firefox');");
    runProject();
    ASSERT_TRUE(stubs.runOf("firefox"));
    EXPECT_EQ(stubs.runOf("firefox")->args, std::vector<std::wstring>{loaderPageURL(L"")});
    EXPECT_EQ(module().takePendingAppURL(), L"file://" + dir.path.wstring() + L"/app.swf");
}

// The launch's Error fails the script, as the report shows it, but is no registered error: the error limit
// does not count it.
TEST_F(OpenBrowserTest, FailedLaunchIsAMessageAndFalseAndFailsTheScriptWithoutCountingAgainstTheLimit)
{
    stubs.removeStub("firefox");
    addScript("a.vqs", L"trace(openBrowser('http://host/', BR_FIREFOX));\ntrace('after');");
    setProject();
    ASSERT_TRUE(runner->launchAndRun(L"", 0, 1));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"false", L"after"}));
    EXPECT_EQ(texts(umtError), (std::vector<std::wstring>{L"Mozilla Firefox couldn't be found in the path! Please add "
                                                          L"the directory containing firefox.exe to your PATH "
                                                          L"environment",
                                                          L"1 script(s) failed"}));
    EXPECT_EQ(runner->errorCount, 0);
    EXPECT_EQ(runner->scriptsSucceeded, 0);
}

TEST_F(OpenBrowserTest, StopWhileWaitingForAnEarlierLaunchEndsTheWait)
{
    addScript("a.vqs", L"trace('waiting');\nopenBrowser('http://host/', BR_FIREFOX);\ntrace('never');");
    setProject();
    module().launchPending = true;
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"waiting"); }));
    const auto start = std::chrono::steady_clock::now();
    runner->stop(VqRunnerBase::sfStop);
    // Blind to the stop, the wait would hold the main thread for its whole minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L"waiting"});
    EXPECT_EQ(texts(umtWarning), std::vector<std::wstring>{});
    EXPECT_TRUE(stubs.stubsRun().empty());
}

} // namespace
