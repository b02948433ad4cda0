// A project that keeps its application after a run (CloseBrowser off): the results page's web view
// starts processes of its own, which keep every descriptor of the IDE that lacks the close-on-exec
// mark. The agent server's socket is none of them, so that the run after Terminate Application can
// listen on the port again.
#include "gui/run_fixture.h"
#include "runner/flexmodule.h"
#include "simapp/simapp_project.h"
#include "support/process_gone.h"
#include "vqs/vqsprocess.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The sockets a process holds, as /proc names them ("socket:[inode]").
std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> sockets;
    std::error_code error;
    for (std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && fd != end; fd.increment(error)) {
        const std::string target = std::filesystem::read_symlink(fd->path(), error).string();
        if (!error && target.rfind("socket:", 0) == 0)
            sockets.insert(target);
    }
    return sockets;
}

// The sockets whose local end is on the port: a server listening there and the connections it accepted.
std::set<std::string> socketsOnPort(unsigned short port)
{
    std::set<std::string> sockets;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) == port)
            sockets.insert("socket:[" + inode + "]");
    }
    return sockets;
}

// Whether the process ignores the signal, as it started or since.
bool ignores(long pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Whether this test program's caller gave it SIGPIPE or SIGXFSZ ignored: read as it is loaded,
// before the toolkit and the web view's libraries ignore SIGPIPE for themselves.
const bool pipeSignalIgnoredByCaller = ignores(getpid(), SIGPIPE);
const bool fileSizeSignalIgnoredByCaller = ignores(getpid(), SIGXFSZ);

// This process's children that run the web view's own programs.
std::vector<pid_t> webViewProcesses()
{
    std::vector<pid_t> found;
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    for (pid_t child; children >> child;) {
        std::ifstream command("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (std::getline(command, name) && name.rfind("WebKit", 0) == 0)
            found.push_back(child);
    }
    return found;
}

class RunAfterTerminate : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        runner->modules.push_back(new VqRunnerFlex);
        prefs.showResultsOnTestComplete = true;
    }
    void TearDown() override
    {
        RunTest::TearDown();
        // A failed test may leave the application behind: it goes with the test.
        if (launched > 0 && !isGone(launched))
            kill(static_cast<pid_t>(launched), SIGKILL);
    }

    // Runs the project to its end, the application launched and left running, or until an error
    // stopped it.
    void runToTheEnd()
    {
        ASSERT_TRUE(enabled(ID_RUN_TESTS));
        command(ID_RUN_TESTS);
        // The agent is accepted, and its messages read, on the toolkit's whole loop.
        ASSERT_TRUE(yieldUntil([this] {
            return (listed(umtEndProject) > 0 || listed(umtError) > 0) && !runner->scriptThread.running() && drained();
        }, std::chrono::seconds(120)));
        launched = Omrel::VQS::getVqsProcessPid(runner->getFlexModule()->launchedApp);
    }

    // The texts of the run's messages of the type, one a line.
    std::string texts(UsrMsgType type) const
    {
        std::string out;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == type)
                out += message->text.utf8_string() + "\n";
        return out;
    }

    // How many messages of the type, and with the text when one is given, the Messages page lists.
    long listed(UsrMsgType type, const wxString& text = wxString()) const
    {
        return std::count_if(frame->userMessages.begin(), frame->userMessages.end(), [&](const VqUserMessage* m) {
            return m->type == type && (text.empty() || m->text == text);
        });
    }

    simapptest::BatchProject app;
    long launched = 0;
};

TEST_F(RunAfterTerminate, TheRunAfterTheResultsPageAndTerminateApplicationListensAgain)
{
    // A copy that an unprivileged run can reach, where its runner made one.
    const char* const copy = std::getenv("VANQUIL_TEST_SIMAPP");
    app.writeProject(copy ? copy : VQSIMAPP_PATH, "trace('ran');\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    frame->project->options()->closeBrowser(false);

    runToTheEnd();
    ASSERT_EQ(listed(umtError), 0) << texts(umtError);
    ASSERT_GT(launched, 0);
    ASSERT_NE(frame->resultsView, nullptr);
    const std::set<std::string> agentSockets = socketsOnPort(runner->getFlexModule()->getServerAddress().Service());
    ASSERT_FALSE(agentSockets.empty());
    ASSERT_TRUE(yieldUntil([] { return !webViewProcesses().empty(); }));
    // The page is drawn by then: the web view's processes have all started.
    EXPECT_NE(pageTextOnceItShows("ran"), "");
    EXPECT_TRUE(yieldUntil([this] { return showsMoreThanOneColour(frame->resultsView); }));
    saveScreenshot(frame, "run_after_terminate_results");
    for (const pid_t process : webViewProcesses()) {
        const std::set<std::string> held = socketsOf(process);
        EXPECT_FALSE(std::any_of(held.begin(), held.end(), [&](const std::string& s) { return agentSockets.count(s); }))
            << "process " << process << " holds a socket of the agent server";
    }

    command(ID_TERMINATE);
    ASSERT_TRUE(yieldUntil([&] { return isGone(launched); }));
    ASSERT_EQ(runner->getState(), VqRunnerBase::stProjectSet);

    runToTheEnd();
    EXPECT_EQ(texts(umtError), "");
    // Launched after the web view's libraries ignored SIGPIPE in this process: it finds the signals
    // that a failed write raises as this program's caller gave them.
    EXPECT_EQ(ignores(launched, SIGPIPE), pipeSignalIgnoredByCaller);
    EXPECT_EQ(ignores(launched, SIGXFSZ), fileSizeSignalIgnoredByCaller);
    EXPECT_EQ(listed(umtVerification, "1 script(s) succeeded"), 1);
    EXPECT_EQ(traces(), (std::vector<wxString>{"ran"}));
    command(ID_TERMINATE);
    EXPECT_TRUE(yieldUntil([&] { return isGone(launched); }));
}

} // namespace
