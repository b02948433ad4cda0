// One stop request reaches the batch program several times: a terminal signals the whole
// foreground group, and timeout, a supervisor or a shell pass the signal on to the program and its
// group again. Each sender of real setups, with each stop signal, ends the run as its time limit
// does: one "Interrupted by" line, messages and report complete, the application gone. The
// deliveries arrive one by one (signal_taken.h), never merged by the kernel, so every row meets the
// repeats. A second request, a bound after the first, still ends the program at once.
#include "ide/batch/stopsignals.h"
#include "support/batch_job.h"
#include "support/blocked_read.h"
#include "support/process_gone.h"
#include "support/report_conversion.h"
#include "support/sanitizer.h"
#include "support/signal_taken.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class Sender {
    terminal,         // the terminal's foreground group, which holds the program alone
    timeoutCtrlC,     // timeout 600 Vanquil: the terminal's group holds both; timeout passes the signal on to
                      // Vanquil, then to the group
    timeoutSignalled, // the signal to timeout alone, which passes it on so
    timeoutLimit,     // timeout -s <signal> 600 Vanquil: its limit runs out, it sends its signal so and exits 124
    processThenGroup, // a supervisor's cancel: kill -<signal> $pid; kill -<signal> -- -$pid
    shell,            // the job's group, then the shell, which passes it on to its job's group: a terminal
                      // closed under an interactive shell
};

// What a person does after a first Ctrl+C to the terminal's group, once the bound is over.
enum class Then {
    nothing,
    ctrlCWhileTheOutputsReaderIsAwaited, // the run is over; the program waits for the reader of its -o FIFO
    ctrlCWhileTheMainThreadIsStuck,      // the main thread waits for a script that no stop reaches
};

struct Row {
    std::string name;
    Sender sender;
    int signal;
    Then then;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const char* signalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

std::vector<Row> rows()
{
    const std::pair<Sender, const char*> senders[] = {
        {Sender::terminal, "Terminal"},
        {Sender::timeoutCtrlC, "TimeoutWithCtrlCToTheGroup"},
        {Sender::timeoutSignalled, "TimeoutSignalled"},
        {Sender::timeoutLimit, "TimeoutsLimit"},
        {Sender::processThenGroup, "TheProcessThenItsGroup"},
        {Sender::shell, "AShellThatPassesItOnToItsJob"},
    };
    std::vector<Row> table;
    for (const auto& [sender, name] : senders)
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            table.push_back({std::string(name) + signalName(signal), sender, signal, Then::nothing});
    table.push_back({"ASecondCtrlCPastTheBound", Sender::terminal, SIGINT, Then::ctrlCWhileTheOutputsReaderIsAwaited});
    table.push_back({"ASecondCtrlCPastTheBoundWhileTheMainThreadIsStuck", Sender::terminal, SIGINT,
                     Then::ctrlCWhileTheMainThreadIsStuck});
    return table;
}

std::string programOnPath(const std::string& name)
{
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return "/usr/bin/" + name;
}

// Runs its job in a group of its own, as an interactive shell with job control does: the job is
// the terminal's foreground group. A signal the shell gets it passes on to that group.
const char* const passingShell = "exec 3>&2 2>/dev/null\n"
                                 "set -m\n"
                                 "\"$@\" 2>&3 3>&- &\n"
                                 "job=$!\n"
                                 "for s in INT TERM HUP; do trap \"kill -s $s -- -$job\" $s; done\n"
                                 "echo $job >vanquil.pid\n"
                                 "wait $job\n"
                                 "wait $job\n";

class StopRequestSenders : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "p");
        // The application under test, whose agent connects before the script starts; it leaves its
        // process id in the project's folder.
        write("p/t.vqp", std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" sdkVer="3.5" loaderURL="" Param="sh -c &quot;echo $$ &gt;app.pid; exec )") +
                             VQSIMAPP_PATH + R"(&quot;" CloseBrowser="1" WaitForAgent="1" LaunchBrowser="1"/>
 </Options>
 <Scripts>
  <Script File="a.vqs"/>
 </Scripts>
</Project>
)");
        write("p/a.vqs", ticking);
    }
    void TearDown() override
    {
        if (const long app = appPid(); app > 0 && !isGone(app))
            kill(static_cast<pid_t>(app), SIGKILL);
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string out() { return readFile(dir / "o.txt"); }
    std::string report() { return readFile(dir / "report.xml"); }
    // The messages without the script's own lines, which come wherever the script thread wrote them.
    std::string messages()
    {
        std::istringstream lines(out());
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.find(") tick ") == std::string::npos)
                kept += line + "\n";
        return kept;
    }
    // The application's process id, 0 before it started.
    long appPid()
    {
        long pid = 0;
        std::ifstream(dir / "p" / "app.pid") >> pid;
        return pid;
    }
    bool printed(const std::string& text)
    {
        return waitUntil([&] { return out().find(text) != std::string::npos || job.ended(); }, testPatience, 5ms) &&
               out().find(text) != std::string::npos;
    }

    // Starts the program through the row's sender; false when it did not start.
    bool start(Sender sender, int signal, const std::vector<std::string>& outputs)
    {
        std::vector<std::string> args = {VANQUIL_PATH, "-b", "-p", "p/t.vqp", "-r"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const std::vector<std::string> passingOn = {std::string("LD_PRELOAD=") + ONE_DELIVERY_PATH};
        switch (sender) {
        case Sender::terminal:
        case Sender::processThenGroup:
            args.erase(args.begin());
            return job.start(dir, args);
        case Sender::timeoutCtrlC:
        case Sender::timeoutSignalled:
        case Sender::timeoutLimit:
            job.program = programOnPath("timeout");
            args.insert(args.begin(), {"-s", std::string(signalName(signal)).substr(3), "600"});
            return job.start(dir, args, passingOn);
        case Sender::shell:
            job.program = programOnPath("bash");
            args.insert(args.begin(), {"-c", passingShell, "bash"});
            return job.start(dir, args, passingOn);
        }
        return false;
    }
    // The program's process id once it runs: the job itself, or the one its sender started.
    pid_t program(Sender sender)
    {
        if (sender == Sender::terminal || sender == Sender::processThenGroup)
            return job.pid();
        if (sender == Sender::shell) {
            long pid = 0;
            std::ifstream(dir / "vanquil.pid") >> pid;
            return static_cast<pid_t>(pid);
        }
        long pid = 0;
        std::ifstream(std::filesystem::path("/proc") / std::to_string(job.pid()) / "task" / std::to_string(job.pid()) /
                      "children") >>
            pid;
        return static_cast<pid_t>(pid);
    }
    // The stop request as the sender delivers it, each delivery taken before the next.
    void deliver(Sender sender, int signal)
    {
        const pid_t vanquil = program(sender);
        switch (sender) {
        case Sender::terminal:
        case Sender::timeoutCtrlC:
            signalTaken::sendAlone(-job.pid(), signal);
            break;
        case Sender::timeoutSignalled:
            signalTaken::sendAlone(job.pid(), signal);
            break;
        case Sender::timeoutLimit:
            // What its timer raises when the limit runs out.
            kill(job.pid(), SIGALRM);
            break;
        case Sender::processThenGroup:
            signalTaken::sendAlone(vanquil, signal);
            signalTaken::sendAlone(-vanquil, signal);
            break;
        case Sender::shell:
            signalTaken::sendAlone(-vanquil, signal);
            signalTaken::sendAlone(job.pid(), signal);
            break;
        }
    }

    static constexpr const char* ticking = "var n = 0;\nwhile (true) {\n    n++;\n    trace(\"tick\", n);\n"
                                           "    pause(50);\n}\n";

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    BatchJob job;
};

TEST_P(StopRequestSenders, EndTheRunOnceAndASecondRequestPastTheBoundEndsTheProgramAtOnce)
{
    const Row& row = GetParam();
    const std::string interrupted = std::string("Interrupted by ") + signalName(row.signal) + ". Terminating...";
    std::vector<std::string> outputs = {"-o", "o.txt", "-ox", "report.xml"};
    int reader = -1;
    if (row.then == Then::ctrlCWhileTheOutputsReaderIsAwaited) {
        // More than the FIFO holds, before the run goes on: its reader reads nothing.
        write("p/a.vqs", "var line = \"" + std::string(1000, 'x') + "\";\nfor (var i = 0; i < 100; i++)\n"
                         "    trace(i, line);\n" + ticking);
        ASSERT_EQ(mkfifo((dir / "o.fifo").c_str(), 0600), 0);
        reader = open((dir / "o.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        outputs[1] = "o.fifo";
    } else if (row.then == Then::ctrlCWhileTheMainThreadIsStuck) {
        write("p/a.vqs", std::string("trace(\"tick\", 1);\n") + readThatNoStopReaches);
    }
    ASSERT_TRUE(start(row.sender, row.signal, outputs));
    if (row.then == Then::ctrlCWhileTheOutputsReaderIsAwaited) {
        ASSERT_TRUE(waitUntil([&] { return report().find("tick 1") != std::string::npos || job.ended(); })) << report();
    } else {
        ASSERT_TRUE(printed(") tick 1\n")) << out();
        // The shell has set its traps.
        ASSERT_TRUE(waitUntil([&] { return program(row.sender) > 0; }));
    }
    if (row.then == Then::ctrlCWhileTheMainThreadIsStuck) {
        ASSERT_TRUE(waitUntil([&] { return readsFromAPseudoTerminal(job.pid()) || job.ended(); }, testPatience, 5ms));
    }
    deliver(row.sender, row.signal);

    if (row.then != Then::nothing) {
        // Once the program has handled the first request, by a line that comes after it.
        if (row.then == Then::ctrlCWhileTheOutputsReaderIsAwaited) {
            ASSERT_TRUE(waitUntil([&] { return report().ends_with("</Report>\r\n") || job.ended(); })) << report();
        } else {
            ASSERT_TRUE(printed(interrupted + "\nStopping script execution.\n")) << out();
        }
        std::this_thread::sleep_for(secondRequestAfter + 50ms);
        ASSERT_FALSE(job.ended()) << out();
        signalTaken::sendAlone(-job.pid(), SIGINT);
        const int status = job.endStatus();
        close(reader);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << "\n" << out();
        EXPECT_EQ(out().find("Terminating application"), std::string::npos) << out();
    } else {
        const int status = job.endStatus();
        EXPECT_EQ(BatchJob::exitCode(status), row.sender == Sender::timeoutLimit ? 124 : 128 + row.signal)
            << status << "\n" << out();
        const std::string pid = std::to_string(appPid());
        const std::string ending =
            interrupted + "\nStopping script execution.\nTerminating application (process id=" + pid + ").\n";
        // A sanitizer build's leak check runs in a process the exiting application starts.
        const std::string leakCheck = "Terminated 1 process(es) that the application (process id=" + pid + ") started.\n";
        const std::string text = messages();
        EXPECT_TRUE(text.ends_with(ending + "\n") || (addressSanitizer && text.ends_with(ending + leakCheck + "\n")))
            << out();
        EXPECT_EQ(out().find(interrupted), out().rfind(interrupted)) << out();
        const std::string xml = report();
        EXPECT_TRUE(xml.ends_with("</Report>\r\n")) << xml;
        EXPECT_NE(xml.find("Message=\"" + interrupted + "\""), std::string::npos) << xml;
        EXPECT_EQ(convertReport(dir), 0) << xml;
    }
    const long app = appPid();
    ASSERT_GT(app, 0) << out();
    EXPECT_TRUE(waitUntil([&] { return isGone(app); }, testPatience, 10ms)) << app;
}

INSTANTIATE_TEST_SUITE_P(Senders, StopRequestSenders, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
