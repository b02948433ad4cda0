// The application under test started by a script's own Process, in single-agent mode: the loss of
// its agent that the run's own end of that process causes (the script's end, the run's end, a kill()
// that is the script's last act) is expected and fails nothing, however the loss and the script's end
// arrive; a loss the run did not cause still ends the run as a lost agent.

#include "agent_fixture.h"

#include "batch_console.h"
#include "support/process_gone.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocessrequesthandler.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using namespace agenttest;

namespace {

// The front end's part: the main thread starts what the script thread asks for.
class ProcessRequests : public wxEvtHandler {
public:
    ProcessRequests() { Omrel::VQS::serveProcessRequests(*this); }
    ~ProcessRequests() override { Omrel::VQS::setProcessRequestHandler(nullptr); }
};

// The processes whose arguments include these two in a row.
std::vector<pid_t> processesWith(const std::string& option, const std::string& value)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline(entry->path() / "cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(cmdline, arg, '\0');)
            args.push_back(arg);
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == option && args[i + 1] == value && !isGone(std::stol(name)))
                found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// The process has been told to die, or has died: a kill is pending, or it is gone or ending.
bool doomed(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool any = false;
    while (std::getline(status, line)) {
        any = true;
        std::istringstream fields(line);
        std::string key, value;
        fields >> key >> value;
        if (key == "State:" && (value == "Z" || value == "X"))
            return true;
        if ((key == "SigPnd:" || key == "ShdPnd:") && (std::stoull(value, nullptr, 16) >> (SIGKILL - 1)) & 1)
            return true;
    }
    return !any;
}

const std::wstring lostError = L"Unexpected Agent disconnection. Will terminate.";

class OwnEnds : public AgentTest {
protected:
    // The scripts name the application's components by the shipped class descriptions.
    OwnEnds() : appId("own-ends-" + std::to_string(getpid()) + "-" + std::to_string(nextApp++))
    {
        Omrel::VQS::vqsEnv.loadGlobal((std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data").wstring());
    }
    ~OwnEnds() override
    {
        for (const pid_t pid : processesWith("--app-id", appId))
            kill(pid, SIGKILL);
        Omrel::VQS::vqsEnv.clear();
    }

    // The script: the application started by the script, awaited, and asked once.
    std::wstring startsItsApplication(const std::string& simappArgs = "") const
    {
        const std::wstring id(appId.begin(), appId.end());
        const std::string command = std::string("'") + VQSIMAPP_PATH + "' --app-id " + appId + " " + simappArgs;
        return L"var app = new Process(\"" + std::wstring(command.begin(), command.end()) +
               L"\");\nwhile (!isAppConnected(\"" + id + L"\"))\n    pause(50);\n"
               L"verifyEqual(FlexLabel(\"status\")=>text, \"\");\n";
    }
    std::wstring lostInfo() const
    {
        return L"Agent disconnected. Application id=" + std::wstring(appId.begin(), appId.end());
    }
    std::optional<pid_t> appPid() const
    {
        const std::vector<pid_t> pids = processesWith("--app-id", appId);
        if (pids.size() != 1)
            return std::nullopt;
        return pids.front();
    }
    // The run has ended, and whatever its end set off has been handled.
    bool runHasEnded()
    {
        return pumpUntil([&] {
            return !runner->scriptThread.running() && runner->getState() == VqRunnerBase::stProjectSet &&
                   module().agentCount() == 0 && !wxAppConsole::GetInstance()->HasPendingEvents();
        });
    }
    std::vector<std::wstring> sortedErrors()
    {
        std::vector<std::wstring> errors = texts(umtError);
        std::sort(errors.begin(), errors.end());
        return errors;
    }

    const std::string appId;
    ProcessRequests requests;

private:
    static inline std::atomic<int> nextApp{0};
};

struct EndCase {
    const char* name;
    std::string simappArgs;
    std::wstring rest;   // what the first script does after the script
    std::wstring second; // the second script
    int failure;
    bool toldAsInfo;
    std::vector<std::wstring> errors; // sorted
    std::vector<std::wstring> traces;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnEndCases : public OwnEnds, public testing::WithParamInterface<EndCase> {};

} // namespace

TEST_P(OwnEndCases, TheLossIsTheRunsOwnOnlyWhenItsEndTookTheAgentAlong)
{
    const EndCase& c = GetParam();
    launchProject({startsItsApplication(c.simappArgs) + c.rest, c.second});
    runner->run();
    ASSERT_TRUE(runHasEnded());
    EXPECT_EQ(runner->failureResult, c.failure);
    EXPECT_EQ(hasText(lostInfo()), c.toldAsInfo);
    EXPECT_EQ(sortedErrors(), c.errors);
    EXPECT_EQ(texts(umtTrace), c.traces);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OwnEndCases,
    testing::Values(
        // The script's end ends what it started; the next script runs as without an agent.
        EndCase{"LeftToTheScriptsEnd", "", L"", L"trace('second');", VqRunnerBase::frNone, true, {}, {L"second"}},
        EndCase{"LeftToTheScriptsEndAndNeededLater",
                "",
                L"",
                L"trace(FlexLabel('status')=>text);",
                VqRunnerBase::frNone,
                true,
                {L"1 script(s) failed", L"Cannot get property text, Agent not connected"},
                {L""}},
        EndCase{"KilledAsTheLastAct", "", L"app.kill();", L"trace('second');", VqRunnerBase::frNone, true, {},
                {L"second"}},
        // The end of a block or a function's body is no further statement.
        EndCase{"KilledInAFunctionAsTheLastAct",
                "",
                L"function close() {\n    app.kill();\n}\nif (true) {\n    close();\n}",
                L"trace('second');",
                VqRunnerBase::frNone,
                true,
                {},
                {L"second"}},
        EndCase{"KilledThenMoreStatements", "", L"app.kill();\nwhile (true)\n    pause(20);", L"trace('second');",
                VqRunnerBase::frAgentLost, false, {lostError}, {}},
        // Crashes: the application exits at the script's second request, after the script ended a
        // helper of its own, or while one waits for the script's end.
        EndCase{"CrashAfterTheScriptKilledAHelper",
                "--exit-after 2",
                L"var helper = new Process('sleep 60');\nhelper.kill();\ntrace(FlexLabel('status')=>text);",
                L"trace('second');",
                VqRunnerBase::frAgentLost,
                false,
                {L"Cannot get property text, Agent not connected", lostError},
                {L""}},
        EndCase{"CrashAtTheLastStatementWithAHelperLeftToTheEnd",
                "--exit-after 2",
                L"var helper = new Process('sleep 60');\ntrace(FlexLabel('status')=>text);",
                L"trace('second');",
                VqRunnerBase::frAgentLost,
                false,
                {L"Cannot get property text, Agent not connected", lostError},
                {L""}}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The application goes with the run's end: a stop ends what the stopped script started.
TEST_F(OwnEnds, AStopEndsTheApplicationItsScriptStartedWithoutAFailure)
{
    launchProject({startsItsApplication() + L"trace('connected');\nwhile (true)\n    pause(20);"});
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return hasText(L"connected"); }));
    runner->stop(VqRunnerBase::sfStop);
    ASSERT_TRUE(runHasEnded());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    EXPECT_TRUE(hasText(lostInfo()));
    EXPECT_EQ(texts(umtError), std::vector<std::wstring>{});
}

// An application the run did not end, lost while the runner is idle after the run, is lost as ever,
// although the run ended a helper of the script's own at the script's end.
TEST_F(OwnEnds, AnApplicationThatOutlivesTheRunIsLostAsEverAtIdle)
{
    launchProject({startsItsApplication() + L"app.detach();\nvar helper = new Process('sleep 60');"});
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    ASSERT_EQ(module().agentCount(), 1u);
    const std::optional<pid_t> pid = appPid();
    ASSERT_TRUE(pid);
    messages.clear();
    // The user closes it.
    kill(*pid, SIGKILL);
    ASSERT_TRUE(runHasEnded());
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(texts(umtError | umtInfo), std::vector<std::wstring>{lostError});
}

// Regression: the script's end ended its application on the script thread, and a main thread that took
// the agent's loss before the script's end failed the batch run by chance with the lost agent's exit
// code. Here the main thread takes the loss first whenever the application went before the end was
// taken.
TEST_F(OwnEnds, ABatchRunWhoseScriptStartedItsApplicationEndsAsItsSummarySays)
{
    addScript("a.vqs", startsItsApplication());
    ASSERT_TRUE(project.save((dir / "test.vqp").string()));
    BatchConsoleOutput console(dir.path);
    ASSERT_TRUE(console.open(dir / "test.vqp"));
    std::atomic<bool> verified{false};
    runner->userMessageCallback = [&verified, print = runner->userMessageCallback](const VqUserMessage* m) {
        print(m);
        if (m->type == umtVerification && m->text.StartsWith("Verification passed"))
            verified = true;
    };
    ASSERT_TRUE(runner->launch(L""));
    runner->run();
    // Looked up while it must still answer the script.
    ASSERT_TRUE(pumpUntil([&] { return module().agentCount() == 1; }));
    const std::optional<pid_t> pid = appPid();
    ASSERT_TRUE(pid);
    const std::shared_ptr<VqMessenger> agent = module().getMessenger();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return verified.load(); }));
    // The script's end is queued, not taken.
    ASSERT_TRUE(runner->scriptThread.waitFor(std::chrono::seconds(60)));
    if (doomed(*pid)) {
        ASSERT_TRUE(waitUntil([&] { return isGone(*pid); }));
        wxEventLoopActivator activate(&loop);
        ASSERT_TRUE(waitUntil([&] {
            loop.DispatchTimeout(10);
            agent->ProcessPendingEvents();
            return agent->getState() == VqMessenger::stDisconnected;
        }));
    }
    ASSERT_TRUE(pumpUntil([] { return VqConsole::console == nullptr; }));
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    EXPECT_EQ(runner->scriptsStarted, 1);
    EXPECT_EQ(runner->scriptsSucceeded, 1);
    const std::string text = console.text();
    EXPECT_NE(text.find("is equal to \"\"\n\nProject execution finished.\n1 script(s) succeeded\n0 script(s) failed\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Unexpected Agent disconnection."), std::string::npos) << text;
    EXPECT_TRUE(waitUntil([&] { return isGone(*pid); }));
}
