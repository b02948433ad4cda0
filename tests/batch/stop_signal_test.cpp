// The batch program stopped by the signals that a terminal (Ctrl+C, a hang-up) or a job runner (a
// time-out) sends: it ends the run as its time limit does, closes the application it launched and
// exits with 128 and the signal's number, its messages and report complete. A second request, a
// while after the first, ends it at once. The program runs as a job of its own, in a process group
// that it leads.
#include "ide/batch/stopsignals.h"
#include "runner/agentport.h"
#include "support/batch_job.h"
#include "support/blocked_read.h"
#include "support/bystander.h"
#include "support/event_loop.h"
#include "support/process_gone.h"
#include "support/report_conversion.h"
#include "support/shell_quote.h"
#include "support/temp_dir.h"
#include "support/test_agent.h"
#include "vqagentcmd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The application under test is a shell that leaves its process id in the project's folder and
// becomes a long sleep.
std::string projectText(bool waitForAgent, bool launch = true)
{
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" sdkVer="3.5" loaderURL="" Param="sh -c &quot;echo $$ &gt;app.pid; exec sleep 300&quot;" CloseBrowser="1" WaitForAgent=")") +
           (waitForAgent ? "1" : "0") + "\" LaunchBrowser=\"" + (launch ? "1" : "0") + R"("/>
 </Options>
 <Scripts>
  <Script File="a.vqs"/>
  <Script File="b.vqs"/>
 </Scripts>
</Project>
)";
}

const std::string sleeping("sleep\0" "300\0", 10);
const char* const scriptStarted = "a.vqs(1) script started\n";

class StopSignal : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "p");
        write("p/t.vqp", projectText(false));
        write("p/a.vqs", "trace(\"script started\");\npause(300000);\ntrace(\"after the pause\");\n");
        write("p/b.vqs", "trace(\"in b\");\n");
    }
    void TearDown() override
    {
        // An application that a failed test left behind, as long as its process id still names it.
        if (const long app = appPid(); app > 0 && readFile("/proc/" + std::to_string(app) + "/cmdline") == sleeping)
            kill(static_cast<pid_t>(app), SIGKILL);
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Starts the program as a shell starts a job, with the signals given ignored (as nohup ignores SIGHUP).
    void start(const std::vector<std::string>& args, const std::vector<int>& ignored = {})
    {
        ASSERT_TRUE(job.start(dir, args, {}, ignored));
        program = job.pid();
    }

    // Whether the program printed the text before it ended.
    bool prints(const std::string& text)
    {
        return waitUntil([&] { return out().find(text) != std::string::npos || ended(); }, testPatience,
                         std::chrono::milliseconds(20)) &&
               out().find(text) != std::string::npos;
    }
    bool ended() { return job.ended(); }
    void send(int signal, bool toGroup = false) { job.send(signal, toGroup); }
    int endStatus() { return job.endStatus(); }
    // The application that the program said it terminates; 0 when it said none.
    long terminatedApp()
    {
        const std::string said = "Terminating application (process id=";
        const std::string text = out();
        const size_t at = text.rfind(said);
        return at == std::string::npos ? 0 : std::stol(text.substr(at + said.size()));
    }
    static int exitCode(int status) { return BatchJob::exitCode(status); }

    std::string out() { return readFile(dir / "stdout"); }
    std::string err() { return readFile(dir / "stderr"); }
    std::string report() { return readFile(dir / "report.xml"); }
    // The application's process id, 0 before it started.
    long appPid()
    {
        long pid = 0;
        std::ifstream(dir / "p" / "app.pid") >> pid;
        return pid;
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    BatchJob job;
    pid_t program = 0;
};

struct SignalCase {
    const char* name;
    bool waitForAgent;
    const char* waitFor;          // sent once this is printed
    std::vector<int> signals;     // in this order
    bool toGroup;                 // as Ctrl+C sends it, else to the program alone
    std::vector<int> ignored;     // at start
    int code;
    const char* message;          // the Error message the run ends with
    bool scriptStopped;           // a script was under way
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

const SignalCase signalCases[] = {
    {"CtrlCWhileTheApplicationLaunches", false, "Launching \"sh\"", {SIGINT}, true, {}, 130,
     "Interrupted by SIGINT. Terminating...", true},
    {"CtrlCWhileAScriptPauses", false, scriptStarted, {SIGINT}, true, {}, 130,
     "Interrupted by SIGINT. Terminating...", true},
    {"TerminatedWhileAScriptPauses", false, scriptStarted, {SIGTERM}, false, {}, 143,
     "Interrupted by SIGTERM. Terminating...", true},
    {"HangUpWhileAScriptPauses", false, scriptStarted, {SIGHUP}, false, {}, 129,
     "Interrupted by SIGHUP. Terminating...", true},
    {"TerminatedWhileWaitingForTheAgent", true, "Waiting for connection from agent to run.\n", {SIGTERM}, false, {},
     143, "Interrupted by SIGTERM. Terminating...", false},
    // Started with SIGHUP ignored, the program keeps ignoring it: the later SIGTERM ends the run.
    {"AnIgnoredHangUpStaysIgnored", false, scriptStarted, {SIGHUP, SIGTERM}, false, {SIGHUP}, 143,
     "Interrupted by SIGTERM. Terminating...", true},
};

class StopSignalTable : public StopSignal, public testing::WithParamInterface<SignalCase> {};

TEST_P(StopSignalTable, EndsTheRunAsTheTimeLimitDoesAndExitsWith128AndTheSignal)
{
    const SignalCase& c = GetParam();
    write("p/t.vqp", projectText(c.waitForAgent));
    start({"-b", "-p", "p/t.vqp", "-r", "-ox", "report.xml"}, c.ignored);
    ASSERT_TRUE(prints(c.waitFor)) << out() << err();
    for (const int signal : c.signals)
        send(signal, c.toGroup);

    EXPECT_EQ(exitCode(endStatus()), c.code) << out() << err();
    // The script's line, written on its own thread, may come anywhere until the script has stopped.
    std::string printed = out();
    if (const size_t traced = printed.find(scriptStarted); traced != std::string::npos)
        printed.erase(traced, std::string(scriptStarted).size());
    const long app = terminatedApp();
    ASSERT_GT(app, 0) << printed;
    EXPECT_TRUE(printed.ends_with(std::string(c.message) + "\n" +
                                  (c.scriptStopped ? "Stopping script execution.\n" : "") +
                                  "Terminating application (process id=" + std::to_string(app) + ").\n\n"))
        << printed;
    EXPECT_EQ(out().find("after the pause"), std::string::npos) << out();
    EXPECT_EQ(out().find("in b"), std::string::npos) << out();
    EXPECT_EQ(err(), "");
    EXPECT_TRUE(waitUntil([&] { return isGone(app); }, testPatience, std::chrono::milliseconds(10))) << app;
    const std::string xml = report();
    EXPECT_NE(xml.find(std::string("Message=\"") + c.message + "\""), std::string::npos) << xml;
    EXPECT_TRUE(xml.ends_with("</Report>\r\n")) << xml;
    EXPECT_EQ(convertReport(dir), 0) << xml;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTable, testing::ValuesIn(signalCases),
                         [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// Both signals arrive before the program has handled the first, as with Ctrl+C pressed twice at
// once: held stopped, the program takes them one after the other when it goes on. Two signals of
// two kinds are never merged, yet they are one request.
TEST_F(StopSignal, TwoSignalsThatArriveTogetherAreOneRequest)
{
    start({"-b", "-p", "p/t.vqp", "-r", "-ox", "report.xml"});
    ASSERT_TRUE(prints(scriptStarted)) << out() << err();
    ASSERT_TRUE(waitUntil([&] { return appPid() > 0; }));
    const long app = appPid();
    send(SIGSTOP);
    int stopped = 0;
    ASSERT_EQ(waitpid(program, &stopped, WUNTRACED), program);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    send(SIGINT, true);
    send(SIGTERM);
    send(SIGCONT);

    const int code = exitCode(endStatus());
    ASSERT_TRUE(code == 128 + SIGINT || code == 128 + SIGTERM) << code << "\n" << out();
    const std::string message = std::string("Interrupted by ") + (code == 128 + SIGINT ? "SIGINT" : "SIGTERM") +
                                ". Terminating...";
    EXPECT_NE(out().find(message + "\nStopping script execution.\nTerminating application (process id=" +
                         std::to_string(app) + ").\n\n"),
              std::string::npos)
        << out();
    EXPECT_EQ(out().find("Interrupted by"), out().rfind("Interrupted by")) << out();
    EXPECT_TRUE(report().ends_with("</Report>\r\n")) << report();
    EXPECT_TRUE(waitUntil([&] { return isGone(app); }, testPatience, std::chrono::milliseconds(10))) << app;
}

// Regression: a launch command that started the application in the background and exited at once left
// it running after the run, while the messages said it was terminated; one that left its process
// group for a session of its own was left running even then. The launcher here leaves two processes
// in its group and one in a session of its own: all three end with the run, and a process the
// program did not start stays.
TEST_F(StopSignal, WhatAForkingLauncherLeftRunningEndsWithTheRun)
{
    enum class End { runEnds, signal, secondSignal };
    struct Case {
        const char* name;
        End end;
        int code;  // the exit code; -1: ended by a signal
    };
    const Case cases[] = {
        {"the run ends", End::runEnds, 0},
        {"SIGTERM", End::signal, 143},
        {"a second signal", End::secondSignal, -1},
    };
    write("p/t.vqp", R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" sdkVer="3.5" loaderURL="" Param="sh launch.sh" CloseBrowser="1" WaitForAgent="0" LaunchBrowser="1"/>
 </Options>
 <Scripts>
  <Script File="a.vqs"/>
 </Scripts>
</Project>
)");
    write("p/launch.sh", "echo $$ >launcher.pid\n"
                         "sleep 301 &\n"
                         "sleep 302 &\n"
                         "setsid sleep 303 &\n"
                         "echo $! >outside.pid\n"
                         "exit 0\n");
    // The run goes on once the test has seen the launcher's end.
    const std::string waitsForGo = "trace(\"script started\");\nwhile (fileGetContents(\"go\") == false)\n    pause(20);\n";
    const auto pidIn = [&](const std::string& file) {
        long pid = 0;
        std::ifstream(dir / "p" / file) >> pid;
        return pid;
    };
    for (const Case& c : cases) {
        for (const char* file : {"launcher.pid", "outside.pid", "go"})
            std::filesystem::remove(dir / "p" / file);
        // A second request comes a while after the first: the stop of a script that no stop reaches
        // holds the program until then.
        write("p/a.vqs", c.end == End::secondSignal ? "trace(\"script started\");\n" + std::string(readThatNoStopReaches)
                                                    : waitsForGo);
        start({"-b", "-p", "p/t.vqp", "-r"});
        ASSERT_TRUE(prints(scriptStarted)) << c.name << out() << err();
        // Reaped by the program, and the one outside in a group of its own.
        ASSERT_TRUE(waitUntil([&] {
            const long launcher = pidIn("launcher.pid");
            const long outside = pidIn("outside.pid");
            return launcher > 0 && !std::filesystem::exists("/proc/" + std::to_string(launcher)) && outside > 0 &&
                   getpgid(static_cast<pid_t>(outside)) == outside;
        })) << c.name;
        const long group = pidIn("launcher.pid");
        const long outside = pidIn("outside.pid");
        ASSERT_FALSE(groupGone(group)) << c.name;
        const Bystander bystander;
        if (c.end == End::runEnds) {
            write("p/go", "go");
        } else if (c.end == End::signal) {
            send(SIGTERM);
        } else {
            ASSERT_TRUE(waitUntil([&] { return readsFromAPseudoTerminal(program) || ended(); })) << c.name;
            send(SIGTERM);
            ASSERT_TRUE(prints("Stopping script execution.\n")) << c.name << out();
            std::this_thread::sleep_for(secondRequestAfter + std::chrono::milliseconds(50));
            send(SIGINT, true);
        }
        const int ended = endStatus();
        if (c.code < 0)
            EXPECT_TRUE(WIFSIGNALED(ended)) << c.name << exitCode(ended);
        else
            EXPECT_EQ(exitCode(ended), c.code) << c.name << out() << err();
        EXPECT_TRUE(waitUntil([&] { return groupGone(group); }, testPatience, std::chrono::milliseconds(10)))
            << c.name;
        EXPECT_TRUE(waitUntil([&] { return isGone(outside); }, testPatience, std::chrono::milliseconds(10)))
            << c.name;
        EXPECT_FALSE(isGone(bystander.pid())) << c.name;
        kill(static_cast<pid_t>(outside), SIGKILL);
        if (!groupGone(group))
            kill(-static_cast<pid_t>(group), SIGKILL);
        if (c.code >= 0) {
            const std::string pid = std::to_string(group);
            EXPECT_NE(out().find("Terminating application (process id=" + pid + ").\nTerminated 3 process(es) that "
                                 "the application (process id=" + pid + ") started.\n"),
                      std::string::npos)
                << c.name << out();
        }
        EXPECT_EQ(err(), "") << c.name;
    }
}

// The script waits for an agent that never answers: the stop releases it, as at the time limit.
// A first signal while the project's class files load ends the run there, before anything is launched.
TEST_F(StopSignal, AFirstSignalWhileTheClassFilesLoadEndsTheRunBeforeTheLaunch)
{
    std::filesystem::create_directories(dir / "p" / "classinfo");
    // Classes enough that their load takes far longer than the signal takes to arrive.
    std::string methods;
    for (int m = 0; m < 200; ++m)
        methods += "<Method Name=\"method" + std::to_string(m) + "\"/>";
    for (int file = 0; file < 8; ++file) {
        std::string text = "<AllClasses>";
        for (int c = 0; c < 1000; ++c)
            text += "<ClassInfo Name=\"C" + std::to_string(file) + "_" + std::to_string(c) + "\"><Methods>" + methods +
                    "</Methods></ClassInfo>";
        write("p/classinfo/c" + std::to_string(file) + ".xml", text + "</AllClasses>");
    }
    start({"-b", "-p", "p/t.vqp", "-r"});
    ASSERT_TRUE(prints("Vanquil Version"));
    send(SIGTERM);
    EXPECT_EQ(exitCode(endStatus()), 128 + SIGTERM) << out();
    EXPECT_NE(out().find("Interrupted by SIGTERM. Terminating..."), std::string::npos) << out();
    EXPECT_EQ(out().find("Launching"), std::string::npos) << out();
    EXPECT_EQ(appPid(), 0);
}

TEST_F(StopSignal, CtrlCReleasesAScriptWaitingForTheAgent)
{
    write("p/t.vqp", projectText(true, false));
    write("p/a.vqs", "trace(\"asking\");\ntrace(new Locator({id: 'x'}) => label);\n");
    const unsigned short port = readAgentPortSetting().port;
    start({"-b", "-p", "p/t.vqp", "-r", "-ox", "report.xml"});
    ASSERT_TRUE(waitUntil([&] { return agentPortListening(port) || ended(); })) << out() << err();
    TestAgent agent(port);
    std::atomic<bool> asked = false;
    agent.answerWith([&asked](TestAgent&, const AgentFrame& frame) {
        if (frame.cmd == acGetProperty)
            asked = true;
    });
    agent.connect(L"app");
    ASSERT_TRUE(waitUntil([&] { return asked.load() || ended(); })) << out() << err();
    send(SIGINT, true);

    EXPECT_EQ(exitCode(endStatus()), 130) << out() << err();
    EXPECT_NE(out().find("Interrupted by SIGINT. Terminating...\nStopping script execution.\n"), std::string::npos)
        << out();
    EXPECT_EQ(out().find("in b"), std::string::npos) << out();
    EXPECT_TRUE(report().ends_with("</Report>\r\n")) << report();
}

// A FIFO whose reader does not read holds the program at the end of a run until it has read
// everything. A signal ends that wait a few seconds later: what the reader has not taken by then is
// lost, and the signal's code says the output was cut short. A reader that takes the rest in that
// time loses nothing, and the finished run keeps its own code.
TEST_F(StopSignal, EndsTheWaitForAReaderOfTheOutputAfterTheRun)
{
    // More than a FIFO holds.
    write("p/a.vqs", "var line = \"" + std::string(1000, 'x') + "\";\nfor (var i = 0; i < 100; i++)\n"
                     "    trace(i, line);\n");
    write("p/t.vqp", projectText(false, false));
    for (const bool readerReads : {false, true}) {
        ASSERT_EQ(mkfifo((dir / "o.fifo").c_str(), 0600), 0);
        const int reader = open((dir / "o.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        start({"-b", "-p", "p/t.vqp", "-r", "-o", "o.fifo", "-ox", "report.xml"});
        // The report is complete once the run is over, while its output waits for the reader.
        ASSERT_TRUE(waitUntil([&] { return report().ends_with("</Report>\r\n") || ended(); })) << err();
        send(SIGTERM);
        std::string taken;
        if (readerReads) {
            fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
            char buffer[65536];
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                taken.append(buffer, static_cast<size_t>(n));
        }
        const int code = exitCode(endStatus());
        close(reader);
        if (readerReads) {
            EXPECT_EQ(code, 0) << err();
            EXPECT_EQ(err(), "");
            EXPECT_TRUE(taken.ends_with("0 script(s) failed\n\n")) << taken.size();
        } else {
            EXPECT_EQ(code, 143) << err();
            EXPECT_EQ(err(), "Can't write output file 'o.fifo': its reader did not take it all before the program "
                             "ended on a signal\n");
        }
        EXPECT_NE(report().find("<Summary scripts=\"2\""), std::string::npos) << readerReads;
        std::filesystem::remove(dir / "o.fifo");
        std::filesystem::remove(dir / "report.xml");
    }
}

} // namespace
