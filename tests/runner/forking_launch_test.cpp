// A launch command that starts the application in the background and exits at once: every way a run
// ends the application ends what the command left running, in its process group or in a session of
// its own, says so, and touches no process the command did not start.

#include "support/bystander.h"
#include "support/launch_stubs.h"
#include "support/process_gone.h"
#include "vqs/vqsprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <fstream>

namespace {

using Omrel::VQS::VqsProcessImp;

// Two processes left in the launcher's group, and one that leaves it for a session of its own.
const char* const forkingLauncher = "sleep 301 &\n"
                                    "echo $! >left.pids\n"
                                    "sleep 302 &\n"
                                    "echo $! >>left.pids\n"
                                    "setsid sleep 303 &\n"
                                    "echo $! >outside.pid\n"
                                    "exit 0\n";

class ForkingLaunchTest : public RunnerTest {
protected:
    ForkingLaunchTest()
    {
        std::ofstream(dir / "launch.sh") << forkingLauncher;
        options().launchBrowser(true);
        options().closeBrowser(true);
        options().appLoadType(VqProjectOptions::altExecCommand);
        options().launchParam(L"sh launch.sh");
    }
    ~ForkingLaunchTest() override
    {
        for (const long pid : pids("left.pids"))
            kill(static_cast<pid_t>(pid), SIGKILL);
        if (outside > 0)
            kill(static_cast<pid_t>(outside), SIGKILL);
    }

    std::vector<long> pids(const std::string& file) const
    {
        std::vector<long> read;
        std::ifstream in(dir / file);
        for (long pid = 0; in >> pid;)
            read.push_back(pid);
        return read;
    }
    VqsProcessImp* launched() const
    {
        return static_cast<VqsProcessImp*>(runner->getFlexModule()->launchedApp.getImp());
    }
    // Launches, and waits until the launcher has ended, its end noticed, and left its processes.
    bool launchAndLetTheLauncherEnd()
    {
        if (!runner->launch(L""))
            return false;
        leader = Omrel::VQS::getVqsProcessPid(runner->getFlexModule()->launchedApp);
        if (!pumpUntil([&] {
                const std::vector<long> outsiders = pids("outside.pid");
                return launched()->state == VqsProcessImp::stTerminated && pids("left.pids").size() == 2 &&
                       outsiders.size() == 1 && getpgid(static_cast<pid_t>(outsiders[0])) == outsiders[0];
            }))
            return false;
        outside = pids("outside.pid")[0];
        return !groupGone(leader);
    }

    long leader = 0;
    long outside = 0;
    const Bystander bystander;
};

// What ends the run, with the project's CloseBrowser on.
enum class RunEnd {
    terminate,       // the IDE's Terminate, and its window closing
    failure,         // the time limit, a first stop signal in batch mode, the agent lost
    projectChange,
    lastScriptEnds,
    scriptCloses,    // a script's closeBrowser() with no browser of its own, the project's option off
};

struct EndCase {
    const char* name;
    RunEnd end;
    bool said;  // whether the messages speak of it
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

const EndCase endCases[] = {
    {"Terminate", RunEnd::terminate, true},
    {"Failure", RunEnd::failure, true},
    {"ProjectChange", RunEnd::projectChange, true},
    {"LastScriptEnds", RunEnd::lastScriptEnds, true},
    {"ScriptClosesTheApplication", RunEnd::scriptCloses, false},
};

class ForkingLaunchEnd : public ForkingLaunchTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ForkingLaunchEnd, EndsWhatTheLauncherLeftRunningAndNothingElse)
{
    const EndCase& c = GetParam();
    addScript("a.vqs", c.end == RunEnd::scriptCloses ? L"closeBrowser();" : L"trace('ran');");
    setProject();
    ASSERT_TRUE(launchAndLetTheLauncherEnd()) << testing::PrintToString(texts());
    messages.clear();
    switch (c.end) {
    case RunEnd::terminate:
        runner->stop(VqRunnerBase::sfTerminate);
        break;
    case RunEnd::failure:
        runner->stop(VqRunnerBase::sfFailure);
        break;
    case RunEnd::projectChange:
        runner->setProject(&provider);
        break;
    case RunEnd::scriptCloses:
        options().closeBrowser(false);
        [[fallthrough]];
    case RunEnd::lastScriptEnds:
        runner->run();
        ASSERT_TRUE(runToEnd());
        EXPECT_TRUE(hasText(L"1 script(s) succeeded"));
        break;
    }

    EXPECT_TRUE(pumpUntil([&] { return groupGone(leader); })) << leader;
    for (const long pid : pids("left.pids"))
        EXPECT_TRUE(isGone(pid)) << pid;
    EXPECT_TRUE(pumpUntil([&] { return isGone(outside); })) << outside;
    EXPECT_FALSE(isGone(bystander.pid()));
    const std::wstring pid = std::to_wstring(leader);
    const std::vector<std::wstring> said = {
        L"Terminating application (process id=" + pid + L").",
        L"Terminated 3 process(es) that the application (process id=" + pid + L") started."};
    std::vector<std::wstring> application;
    for (const std::wstring& text : texts())
        if (text.find(L"pplication (process id=") != std::wstring::npos)
            application.push_back(text);
    EXPECT_EQ(application, c.said ? said : std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Launch, ForkingLaunchEnd, testing::ValuesIn(endCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The application kept at the end of the run keeps what its launcher started.
TEST_F(ForkingLaunchTest, WithoutCloseBrowserTheRunEndLeavesTheGroupAlone)
{
    options().closeBrowser(false);
    addScript("a.vqs", L"trace('ran');");
    setProject();
    ASSERT_TRUE(launchAndLetTheLauncherEnd());
    runner->run();
    ASSERT_TRUE(runToEnd());
    for (const long pid : pids("left.pids"))
        EXPECT_FALSE(isGone(pid)) << pid;
    EXPECT_FALSE(isGone(outside));
    EXPECT_FALSE(hasText(L"Terminating application (process id=" + std::to_wstring(leader) + L")."));
}

} // namespace
