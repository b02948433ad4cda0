// The simulated user recorded: its actions and checks reach a test front end's record callback as
// script text, and that script replays through Vanquil -b against a fresh vqsimapp and passes.

#include "simapp_project.h"
#include "support/runner_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

extern char** environ;

namespace {

using namespace simapptest;

const char* const userSteps = R"(# a tester at the login form
record on
action Login/userName input "alice"
action Login/password input "wonderland"
action Login/Login click
verify Login/status text
tabular Login/users
tabular Login/users 1 2
action Login/roles select "tester"
verify Login/roles selectedIndex selectedItem
record off
)";

class SimappRecording : public RunnerTest {
protected:
    // Starts vqsimapp on the module's port with the user's steps; its process id.
    pid_t startApplication(const std::filesystem::path& steps)
    {
        const std::string port = std::to_string(runner->getFlexModule()->getAgentPort());
        const std::string file = steps.string();
        const char* const argv[] = {VQSIMAPP_PATH, "--port", port.c_str(), "--user", file.c_str(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, VQSIMAPP_PATH, nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
        return pid;
    }
    // The program's exit status once it has ended, or -1 when it has not ended in time.
    int waitForExit(pid_t pid)
    {
        int status = 0;
        const bool ended = pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void SetUp() override
    {
        runner->recordCallback = [this](std::wstring text) {
            recorded += text;
            if (!recorded.ends_with(L"\n"))
                recorded += L"\r\n";
            ++events;
        };
    }

    std::wstring recorded;
    int events = 0;
};

TEST_F(SimappRecording, RecordedUserReplaysAgainstAFreshApplication)
{
    setProject();
    ASSERT_TRUE(runner->launch(L""));
    std::ofstream(dir / "steps") << userSteps;
    const pid_t pid = startApplication(dir / "steps");
    // Eight steps recorded, then the user stops recording and the runner is idle again.
    ASSERT_TRUE(pumpUntil([&] { return events == 8 && runner->getState() == VqRunnerBase::stConnectedIdle; }))
        << events << " events\n" << wxString(recorded).ToUTF8().data();
    runner->setProject(nullptr);
    EXPECT_EQ(waitForExit(pid), 0);

    const std::string script = wxString(recorded).ToUTF8().data();
    EXPECT_NE(script.find("LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"alice\");"), std::string::npos)
        << script;
    EXPECT_NE(script.find("getTabularData(1,2)"), std::string::npos) << script;
    BatchProject replay;
    replay.writeProject(VQSIMAPP_PATH, script);
    EXPECT_EQ(replay.run(), 0) << script << "\n" << replay.out();
    EXPECT_FALSE(replay.printed("Verification failed")) << replay.out();
    // One line for each property and each table checked.
    size_t passed = 0;
    for (size_t at = 0; (at = replay.out().find("Verification passed", at)) != std::string::npos; ++at)
        ++passed;
    EXPECT_EQ(passed, 5u) << replay.out();
    EXPECT_TRUE(replay.launchedGone());
}

// Without steps of its own to start recording, the user waits until the front end starts it.
TEST_F(SimappRecording, UserPlaysWhenTheFrontEndStartsRecording)
{
    setProject();
    ASSERT_TRUE(runner->launch(L""));
    std::ofstream(dir / "steps") << "action Login/userName input \"bob\"\nverify Login/userName text\n";
    const pid_t pid = startApplication(dir / "steps");
    ASSERT_TRUE(pumpUntil([&] { return runner->getFlexModule()->agentCount() == 1; }));
    EXPECT_EQ(events, 0);
    ASSERT_TRUE(runner->beginRec());
    ASSERT_TRUE(pumpUntil([&] { return events == 2; })) << wxString(recorded).ToUTF8().data();
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingReady);
    EXPECT_EQ(recorded, L"LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"bob\");\r\n"
                        L"verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"userName\")=>text,\"bob\");\r\n");
    ASSERT_TRUE(runner->stopRec());
    runner->setProject(nullptr);
    EXPECT_EQ(waitForExit(pid), 0);
}

} // namespace
