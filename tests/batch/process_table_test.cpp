// Every process a batch run starts, each behaving badly in every way a program can: the run still
// ends within its limits and its memory, ends what the run ends with everything it started, also
// what left its group or session, and leaves running what the run keeps, with what that started.
// Each process here and whatever it starts carries the test's mark in its environment, which is how
// the test finds them afterwards, wherever they went.
#include "support/batch_job.h"
#include "support/marked_processes.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "vqbrowser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The processes a run starts.
enum class Process {
    helper,         // the default browser's query, xdg-mime
    defaultBrowser, // the program of the default browser's desktop entry
    launchCommand,  // the launch command of an "execcommand" project that closes its application
    customLauncher, // the program of a custom launch action (-l)
    firefox,        // Firefox, found on the search path (-l firefox)
    keptApplication, // the launch command of a project that keeps its application running (CloseBrowser off)
    scriptProcess,  // a script's Process, its output read by the script
    detachedProcess, // a script's Process that the script detached
    scriptBrowser,  // the default browser that a script opens, which ends with the run
};

enum class Behaviour { printsWithoutEnd, neverExits, forksAndExits, doubleForks, setsid, setpgid, ignoresSigterm };

struct Bad {
    Behaviour behaviour;
    const char* name;
    const char* asProgram; // what a started program does
    const char* asHelper;  // what the helper does; it answers the desktop entry's id when it answers at all
    int leftRunning;       // how many processes of a program that behaves so run on while nothing ends them
};

void PrintTo(const Bad& bad, std::ostream* out)
{
    *out << bad.name;
}

// "sleep 3600" and "yes" stand for any program that runs until it is ended.
const Bad bads[] = {
    {Behaviour::printsWithoutEnd, "PrintsWithoutEnd", "exec yes vanquil", "exec yes vqtable.desktop", 1},
    {Behaviour::neverExits, "NeverExits", "exec sleep 3600", "exec sleep 3600", 1},
    {Behaviour::forksAndExits, "ForksAndExits", "sleep 3600 &\nexit 0", "sleep 3600 &\necho vqtable.desktop", 1},
    {Behaviour::doubleForks, "DoubleForks", "(sleep 3600 &)\nexit 0", "(sleep 3600 &)\necho vqtable.desktop", 1},
    // A daemon's way: a new session, and the process between gone at once.
    {Behaviour::setsid, "Setsid", "setsid sh -c 'sleep 3600 &'\nexec sleep 3600",
     "setsid sh -c 'sleep 3600 &'\necho vqtable.desktop", 2},
    // Job control puts the background job in a process group of its own.
    {Behaviour::setpgid, "Setpgid", "set -m\nsleep 3600 &\nexec sleep 3600", "set -m\nsleep 3600 &\necho vqtable.desktop",
     2},
    {Behaviour::ignoresSigterm, "IgnoresSigterm", "trap '' TERM INT HUP\nsleep 3600 &\nwait",
     "trap '' TERM INT HUP\nsleep 3600 &\nwait", 2},
};

struct Who {
    Process process;
    const char* name;
};

void PrintTo(const Who& who, std::ostream* out)
{
    *out << who.name;
}

const Who whos[] = {
    {Process::helper, "Helper"},
    {Process::defaultBrowser, "DefaultBrowser"},
    {Process::launchCommand, "LaunchCommand"},
    {Process::customLauncher, "CustomLauncher"},
    {Process::firefox, "Firefox"},
    {Process::keptApplication, "KeptApplication"},
    {Process::scriptProcess, "ScriptProcess"},
    {Process::detachedProcess, "DetachedProcess"},
    {Process::scriptBrowser, "ScriptBrowser"},
};

// The run's time limit, and what it may take beyond it (and beyond the helper's bound where the
// helper is waited for): start-up and the end of the run, in the sanitizer build on a busy machine.
constexpr int timeLimitSeconds = 2;
constexpr auto slack = 20s;
// Vanquil's peak memory: a few tens of MB in a run, where a helper's endless answer took gigabytes.
// The address sanitizer holds up to 256 MB of freed memory back before it reuses any.
constexpr long peakKilobytesBound = (addressSanitizer ? 1024 : 256) * 1024;

const char* const browserEntry = "vqtable.desktop";

class ProcessTable : public testing::TestWithParam<std::tuple<Who, Bad>> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "share" / "applications");
        std::filesystem::create_directories(dir / "p");
        ASSERT_EQ(pipe(output), 0);
        // What the programs print to the run's standard output is taken and dropped, as a terminal would.
        drain = std::thread([this] {
            char buffer[65536];
            while (read(output[0], buffer, sizeof buffer) > 0) {
            }
        });
    }
    void TearDown() override
    {
        killMarkedProcesses(mark);
        if (output[1] >= 0)
            close(output[1]);
        // Until every writer has gone: whatever the test left running was killed just now.
        waitUntil([&] { return markedProcesses(mark).empty(); });
        drain.join();
        close(output[0]);
    }

    void program(const std::string& name, const std::string& body)
    {
        const std::filesystem::path file = dir / "bin" / name;
        std::ofstream(file) << "#!/bin/bash\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void project(const std::string& launch)
    {
        write("p/t.vqp", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                         " <Options>\n  <Launch sdkVer=\"3.5\" loaderURL=\"\" WaitForAgent=\"0\" " +
                             launch + "/>\n </Options>\n <Scripts>\n  <Script File=\"a.vqs\"/>\n </Scripts>\n</Project>\n");
    }
    std::string messages() { return readFile(dir / "messages.txt"); }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    const std::string mark = uniqueTestMark();
    int output[2] = {-1, -1};
    std::thread drain;
    BatchJob job;
};

TEST_P(ProcessTable, TheRunEndsWithinItsLimitsAndEndsWhatItEndsWhole)
{
    const Who& who = std::get<0>(GetParam());
    const Bad& bad = std::get<1>(GetParam());
    const bool helperAnswers = bad.behaviour != Behaviour::printsWithoutEnd && bad.behaviour != Behaviour::neverExits &&
                               bad.behaviour != Behaviour::ignoresSigterm;
    const std::string browser = (dir / "bin" / "vqbrowser").string();
    // The well-behaved defaults, replaced below for the process under test.
    program("xdg-mime", std::string("echo ") + browserEntry);
    program("vqbrowser", "exec sleep 3600");
    write("share/applications/" + std::string(browserEntry), "[Desktop Entry]\nExec=" + browser + " %u\n");
    write("p/a.vqs", "pause(600000);\n");
    std::vector<std::string> args = {"-b", "-p", "p/t.vqp", "-r", "-o", "messages.txt"};
    int code = 8;
    int left = 0;
    switch (who.process) {
    case Process::helper:
        program("xdg-mime", bad.asHelper);
        code = helperAnswers ? 8 : 5;
        // What a helper that answered left running is its own, as a desktop service it started may
        // serve others: here the one process each behaviour starts beside the answer.
        left = helperAnswers ? 1 : 0;
        [[fallthrough]];
    case Process::defaultBrowser:
        if (who.process == Process::defaultBrowser)
            program("vqbrowser", bad.asProgram);
        project("AppLoadType=\"standalone\" Param=\"http://127.0.0.1:9/app\" CloseBrowser=\"1\" LaunchBrowser=\"1\"");
        args.insert(args.end(), {"-l", "default"});
        break;
    case Process::customLauncher:
    case Process::firefox: {
        const bool custom = who.process == Process::customLauncher;
        program(custom ? "vqlauncher" : "firefox", bad.asProgram);
        project("AppLoadType=\"standalone\" Param=\"http://127.0.0.1:9/app\" CloseBrowser=\"1\" LaunchBrowser=\"1\"");
        args.insert(args.end(), {"-l", custom ? "vqlauncher" : "firefox"});
        break;
    }
    case Process::launchCommand:
    case Process::keptApplication:
        program("vqapp", bad.asProgram);
        project(std::string("AppLoadType=\"execcommand\" Param=\"vqapp\" LaunchBrowser=\"1\" CloseBrowser=\"") +
                (who.process == Process::launchCommand ? "1" : "0") + "\"");
        left = who.process == Process::keptApplication ? bad.leftRunning : 0;
        break;
    case Process::scriptProcess:
    case Process::detachedProcess:
        program("vqchild", bad.asProgram);
        project("AppLoadType=\"execcommand\" Param=\"\" LaunchBrowser=\"0\" CloseBrowser=\"1\"");
        // The script that detaches its process ends by itself once it has, and no time limit ends that
        // run: on a busy machine a limit may come before the script gets that far.
        write("p/a.vqs", who.process == Process::scriptProcess
                             ? "var p = new Process(\"" + (dir / "bin" / "vqchild").string() +
                                   "\", PROCESS_REDIRECT_CONSOLE);\nwhile (true) {\n    p.read();\n    pause(10);\n}\n"
                             : "var p = new Process(\"" + (dir / "bin" / "vqchild").string() + "\");\np.detach();\n");
        code = who.process == Process::detachedProcess ? 0 : code;
        left = who.process == Process::detachedProcess ? bad.leftRunning : 0;
        break;
    case Process::scriptBrowser:
        program("vqbrowser", bad.asProgram);
        project("AppLoadType=\"standalone\" Param=\"\" LaunchBrowser=\"0\" CloseBrowser=\"1\"");
        write("p/a.vqs", "openBrowser(\"http://127.0.0.1:9/app\", BR_STANDALONE | BR_SYSDEFAULT);\npause(600000);\n");
        break;
    }
    if (who.process != Process::detachedProcess)
        args.insert(args.end(), {"-t", std::to_string(timeLimitSeconds)});
    const std::string path = (dir / "bin").string() + ":/usr/bin:/bin";
    ASSERT_TRUE(job.start(dir, args,
                          {"PATH=" + path, "XDG_DATA_HOME=" + (dir / "share").string(),
                           std::string(testMarkVariable) + "=" + mark},
                          {}, output[1]));
    close(output[1]);
    output[1] = -1;

    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), code) << messages();
    const auto helperWait = who.process == Process::helper && !helperAnswers ? browserQueryTime : 0s;
    EXPECT_LE(job.runTime(), timeLimitSeconds * 1s + helperWait + slack) << messages();
    EXPECT_LT(job.peakKilobytes(), peakKilobytesBound);
    if (who.process == Process::helper && !helperAnswers) {
        const std::string why = bad.behaviour == Behaviour::printsWithoutEnd ? "answered with more than 64 KB.)"
                                                                             : "did not answer within 10 seconds.)";
        EXPECT_NE(messages().find("Could not launch application. The query for the default web browser (xdg-mime) " +
                                  why),
                  std::string::npos)
            << messages();
    }
    // What ends may take a moment to go; what stays, stays.
    EXPECT_TRUE(waitUntil([&] { return markedProcesses(mark).size() == static_cast<size_t>(left); }))
        << markedProcesses(mark).size() << " left running\n"
        << messages();
}

INSTANTIATE_TEST_SUITE_P(Processes, ProcessTable, testing::Combine(testing::ValuesIn(whos), testing::ValuesIn(bads)),
                         [](const testing::TestParamInfo<std::tuple<Who, Bad>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// The time limit ends a run whose script waits for the helper when it opens a browser, at once:
// the stop ends the wait as it ends a script's other waits.
TEST_F(ProcessTable, TheTimeLimitEndsAScriptsWaitForTheHelperAtOnce)
{
    program("xdg-mime", "exec sleep 3600");
    project("AppLoadType=\"standalone\" Param=\"\" LaunchBrowser=\"0\" CloseBrowser=\"1\"");
    write("p/a.vqs", "openBrowser(\"http://127.0.0.1:9/app\", BR_STANDALONE | BR_SYSDEFAULT);\n");
    ASSERT_TRUE(job.start(dir, {"-b", "-p", "p/t.vqp", "-r", "-t", std::to_string(timeLimitSeconds), "-o", "messages.txt"},
                          {"PATH=" + (dir / "bin").string() + ":/usr/bin:/bin",
                           std::string(testMarkVariable) + "=" + mark},
                          {}, output[1]));
    close(output[1]);
    output[1] = -1;

    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 8) << messages();
    // Before the helper's own bound would have ended the wait.
    EXPECT_LT(job.runTime(), timeLimitSeconds * 1s + browserQueryTime / 2) << messages();
    EXPECT_EQ(messages().find("Could not launch"), std::string::npos) << messages();
    EXPECT_TRUE(waitUntil([&] { return markedProcesses(mark).empty(); }));
}

// A first signal while the run waits for the helper ends the run at once, as it ends it anywhere
// else, and the helper with it.
TEST_F(ProcessTable, AFirstSignalWhileTheHelperIsWaitedForEndsTheRunAtOnce)
{
    program("xdg-mime", "exec sleep 3600");
    project("AppLoadType=\"standalone\" Param=\"http://127.0.0.1:9/app\" CloseBrowser=\"1\" LaunchBrowser=\"1\"");
    write("p/a.vqs", "pause(600000);\n");
    ASSERT_TRUE(job.start(dir, {"-b", "-p", "p/t.vqp", "-r", "-t", "60", "-o", "messages.txt", "-l", "default"},
                          {"PATH=" + (dir / "bin").string() + ":/usr/bin:/bin",
                           std::string(testMarkVariable) + "=" + mark},
                          {}, output[1]));
    close(output[1]);
    output[1] = -1;
    ASSERT_TRUE(waitUntil([&] { return !markedProcesses(mark, job.pid()).empty() || job.ended(); }));
    const auto signalled = std::chrono::steady_clock::now();
    job.send(SIGTERM);

    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 128 + SIGTERM) << messages();
    // Well before the helper's own bound would have ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, browserQueryTime / 2) << messages();
    EXPECT_NE(messages().find("Interrupted by SIGTERM. Terminating..."), std::string::npos) << messages();
    EXPECT_EQ(messages().find("Could not launch"), std::string::npos) << messages();
    EXPECT_TRUE(waitUntil([&] { return markedProcesses(mark).empty(); }));
}

} // namespace
