// What every process a batch run starts finds as it starts: the signal handling that the run's caller
// gave Vanquil (its ignores passed on, its mask), nothing of Vanquil's own (its caught SIGPIPE and
// SIGXFSZ among it), and standard input, output and error as its only descriptors. Vanquil itself
// keeps only descriptors marked close-on-exec, and a reader that goes away does not end it.
#include "support/batch_job.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The signals of a mask of /proc/<pid>/status that a program can handle: the C library keeps 32 and
// 33 for itself, sets them as it likes and hands them on as it likes.
uint64_t programSignals(const std::string& hex)
{
    return std::stoull(hex, nullptr, 16) & ~((uint64_t{1} << 31) | (uint64_t{1} << 32));
}

// What a process found as it started, as its probe wrote it.
struct Found {
    uint64_t ignored = 0; // SigIgn
    uint64_t blocked = 0; // SigBlk
    std::string descriptors; // its open descriptors, by number, as "0 1 2"
};

Found readFound(const std::filesystem::path& file)
{
    Found found;
    std::set<int> descriptors;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SigIgn:", 0) == 0)
            found.ignored = programSignals(line.substr(7));
        else if (line.rfind("SigBlk:", 0) == 0)
            found.blocked = programSignals(line.substr(7));
        else if (const size_t arrow = line.find(" -> "); arrow != std::string::npos) {
            // "... <fd> -> <target>": the listing's own folder aside.
            const std::string target = line.substr(arrow + 4);
            if (!(target.rfind("/proc/", 0) == 0 && target.size() > 3 && target.substr(target.size() - 3) == "/fd"))
                descriptors.insert(std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1)));
        }
    }
    for (const int fd : descriptors)
        found.descriptors += (found.descriptors.empty() ? "" : " ") + std::to_string(fd);
    return found;
}

bool ignores(const Found& found, int signal)
{
    return (found.ignored >> (signal - 1)) & 1;
}

// The ways a run starts a process.
enum class Way {
    launch,  // the launch command of an "execcommand" project
    process, // a script's Process with its streams redirected: the toolkit's start closes every other
             // descriptor in the child, so this row passed on descriptors before as it does now
    browser, // the default browser that a script opens
    helper,  // the default browser's query, xdg-mime
};

struct Started {
    Way way;
    const char* name;
};

void PrintTo(const Started& started, std::ostream* out)
{
    *out << started.name;
}

const Started ways[] = {
    {Way::launch, "Launch"}, {Way::process, "Process"}, {Way::browser, "Browser"}, {Way::helper, "Helper"}};

// What the run's caller gives Vanquil.
struct Caller {
    std::vector<int> ignored;
    const char* name;
};

void PrintTo(const Caller& caller, std::ostream* out)
{
    *out << caller.name;
}

const Caller callers[] = {
    {{}, "DefaultSignals"},
    {{SIGPIPE}, "SigpipeIgnored"},
    // As a sandbox that sets a file-size limit may leave it.
    {{SIGXFSZ}, "SigxfszIgnored"},
    // As nohup or a shell's background job leaves it.
    {{SIGINT}, "SigintIgnored"},
};

class StartedProcesses : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "share" / "applications");
        std::filesystem::create_directories(dir / "p");
        // Writes what it found as it started to $1, from a shell of its own that holds nothing more:
        // its signal handling as the shell itself reads it (a command it starts could see it in the
        // middle of a fork), its descriptors as a copy of it lists them; then prints $2 and ends, or
        // without $2 runs on until it is ended.
        program("vqprobe", "exec /bin/sh -c 'while read -r key value; do case $key in SigIgn:|SigBlk:) "
                           "echo \"$key $value\";; esac; done < /proc/self/status > \"$0.part\"; "
                           "(exec ls -l /proc/self/fd >> \"$0.part\"); mv \"$0.part\" \"$0\"; "
                           "if [ -n \"$1\" ]; then echo \"$1\"; else exec sleep 3600; fi' \"$@\"");
        program("xdg-mime", "echo vqtable.desktop");
        program("vqbrowser", "exec sleep 3600");
        write("share/applications/vqtable.desktop", "[Desktop Entry]\nExec=" + bin("vqbrowser") + " %u\n");
    }

    std::string bin(const std::string& name) const { return (dir / "bin" / name).string(); }
    std::string at(const std::string& name) const { return (dir / name).string(); }
    void program(const std::string& name, const std::string& body)
    {
        std::ofstream(dir / "bin" / name) << "#!/bin/sh\n" << body << "\n";
        chmod((dir / "bin" / name).c_str(), 0755);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // A project of one script, p/a.vqs; the launch attributes given or none.
    void project(const std::string& launch, const std::string& script)
    {
        write("p/t.vqp", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                         " <Options>\n  <Launch sdkVer=\"3.5\" loaderURL=\"\" WaitForAgent=\"0\" CloseBrowser=\"1\" " +
                             launch + "/>\n </Options>\n <Scripts>\n  <Script File=\"a.vqs\"/>\n </Scripts>\n</Project>\n");
        write("p/a.vqs", script);
    }
    // Starts the run of the project, with its programs first on the search path.
    bool startRun(const std::vector<int>& ignored = {}, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-b", "-p", "p/t.vqp", "-r", "-t", "120", "-o", "messages.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return job.start(dir, args,
                         {"PATH=" + (dir / "bin").string() + ":/usr/bin:/bin", "XDG_DATA_HOME=" + at("share")},
                         ignored);
    }
    std::string messages() const { return readFile(dir / "messages.txt"); }
    // A script line that waits until the file holds something.
    std::string waitFor(const std::string& file) const
    {
        return "while (!fileGetContents(\"" + at(file) + "\")) pause(20);\n";
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    BatchJob job;
};

class StartedProcessTable : public StartedProcesses, public testing::WithParamInterface<std::tuple<Started, Caller>> {};

TEST_P(StartedProcessTable, FindsTheCallersSignalHandlingAndOnlyTheStandardDescriptors)
{
    const Started& started = std::get<0>(GetParam());
    const Caller& caller = std::get<1>(GetParam());
    // What the caller hands, as a process it starts the same way finds it.
    BatchJob handedTo;
    handedTo.program = bin("vqprobe");
    ASSERT_TRUE(handedTo.start(dir, {at("handed"), "done"}, {}, caller.ignored));
    ASSERT_EQ(BatchJob::exitCode(handedTo.endStatus()), 0);
    const Found handed = readFound(dir / "handed");
    ASSERT_EQ(ignores(handed, SIGPIPE), caller.ignored == std::vector<int>{SIGPIPE}) << std::hex << handed.ignored;
    ASSERT_EQ(ignores(handed, SIGINT), caller.ignored == std::vector<int>{SIGINT}) << std::hex << handed.ignored;
    ASSERT_EQ(ignores(handed, SIGXFSZ), caller.ignored == std::vector<int>{SIGXFSZ}) << std::hex << handed.ignored;

    const std::string probe = bin("vqprobe") + " " + at("found");
    switch (started.way) {
    case Way::launch:
        project("AppLoadType=\"execcommand\" LaunchBrowser=\"1\" Param=\"" + probe + "\"", waitFor("found"));
        break;
    case Way::process:
        project("LaunchBrowser=\"0\"",
                "var p = new Process(\"" + probe + "\", PROCESS_REDIRECT_CONSOLE);\n" + waitFor("found"));
        break;
    case Way::browser:
        program("vqbrowser", "exec " + probe);
        project("LaunchBrowser=\"0\"", "openBrowser(\"http://127.0.0.1:9/app\", BR_STANDALONE | BR_SYSDEFAULT);\n" +
                                           waitFor("found"));
        break;
    case Way::helper:
        program("xdg-mime", "exec " + probe + " vqtable.desktop");
        project("LaunchBrowser=\"0\"", "openBrowser(\"http://127.0.0.1:9/app\", BR_STANDALONE | BR_SYSDEFAULT);\n" +
                                           waitFor("found"));
        break;
    }
    ASSERT_TRUE(startRun(caller.ignored));
    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 0) << messages();

    const Found found = readFound(dir / "found");
    EXPECT_EQ(found.ignored, handed.ignored) << std::hex << found.ignored << " " << handed.ignored;
    EXPECT_EQ(found.blocked, handed.blocked) << std::hex << found.blocked << " " << handed.blocked;
    EXPECT_EQ(found.descriptors, "0 1 2");
}

INSTANTIATE_TEST_SUITE_P(Ways, StartedProcessTable, testing::Combine(testing::ValuesIn(ways), testing::ValuesIn(callers)),
                         [](const testing::TestParamInfo<std::tuple<Started, Caller>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A shell pipeline whose reader ends first ends its writer by SIGPIPE, as in a terminal: 141 is the
// status of a process that the signal ended, and an endless writer ends too.
TEST_F(StartedProcesses, ShellPipelinesInAScriptsProcessEndAsInAShell)
{
    project("LaunchBrowser=\"0\"",
            "var p = new Process(\"/bin/bash -c 'yes | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}'\", "
            "PROCESS_REDIRECT_CONSOLE);\n"
            "while (!p.isTerminated()) pause(20);\n"
            "trace(\"status\", p.read(), p.readError());\n"
            "var q = new Process(\"/bin/sh -c 'while :; do echo x; done | head -1'\", PROCESS_REDIRECT_CONSOLE);\n"
            "while (!q.isTerminated()) pause(20);\n"
            "trace(\"endless writer:\", q.read());\n");
    ASSERT_TRUE(startRun({}, {"-t", "60"}));
    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 0) << messages();
    EXPECT_NE(messages().find("a.vqs(3) status 141\n"), std::string::npos) << messages();
    EXPECT_NE(messages().find("a.vqs(6) endless writer: x\n"), std::string::npos) << messages();
}

// Writing to a process that closed its standard input fails the write; the run goes on.
TEST_F(StartedProcesses, AReaderThatGoesAwayDoesNotEndTheRun)
{
    project("LaunchBrowser=\"0\"",
            "var p = new Process(\"/bin/sh -c 'exec 0<&-; echo closed; exec sleep 3600'\", PROCESS_REDIRECT_CONSOLE);\n"
            "var said = '';\n"
            "while (said.indexOf('closed') < 0) { said = said + p.read(); pause(20); }\n"
            "for (var i = 0; i < 100; i++) p.writeln('x');\n"
            "trace('alive');\n");
    ASSERT_TRUE(startRun());
    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 0) << messages();
    EXPECT_NE(messages().find("a.vqs(5) alive\n"), std::string::npos) << messages();
}

// While a run holds what it opens (the agent server and its connection, a process's pipes, a file a
// script writes, the event loop's own), every descriptor above standard error is marked close-on-exec:
// whatever starts a process then, nothing of the run goes with it.
TEST_F(StartedProcesses, EveryDescriptorOfARunIsCloseOnExec)
{
    write("p/t.vqp", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                     " <Options>\n  <Launch AppLoadType=\"execcommand\" sdkVer=\"3.5\" loaderURL=\"\" Param=\"" +
                         std::string(VQSIMAPP_PATH) +
                         "\" CloseBrowser=\"1\" WaitForAgent=\"1\" LaunchBrowser=\"1\"/>\n </Options>\n"
                         " <Scripts>\n  <Script File=\"a.vqs\"/>\n </Scripts>\n</Project>\n");
    write("p/a.vqs", "var p = new Process(\"/bin/cat\", PROCESS_REDIRECT_CONSOLE);\n"
                     "var file = new FileStream();\n"
                     "file.open(\"" + at("written") + "\", FileMode.WRITE);\n"
                     "filePutContents(\"" + at("holding") + "\", \"yes\");\n" +
                     waitFor("checked") + "file.close();\n");
    ASSERT_TRUE(startRun({}, {"-ox", "report.xml"}));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(dir / "holding") || job.ended(); }, 120s));
    std::string unmarked;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(job.pid()) + "/fdinfo", error), end;
         !error && entry != end; entry.increment(error)) {
        const int fd = std::stoi(entry->path().filename().string());
        std::ifstream info(entry->path());
        std::string flags;
        for (std::string field; info >> field && field != "flags:";) {
        }
        info >> flags;
        // O_CLOEXEC, as the flags field shows it (octal).
        if (fd > 2 && !flags.empty() && (std::stoul(flags, nullptr, 8) & 02000000) == 0)
            unmarked += std::to_string(fd) + " " +
                        std::filesystem::read_symlink("/proc/" + std::to_string(job.pid()) + "/fd/" +
                                                          std::to_string(fd),
                                                      error)
                            .string() +
                        "\n";
    }
    write("checked", "yes");
    EXPECT_EQ(BatchJob::exitCode(job.endStatus()), 0) << messages();
    EXPECT_EQ(unmarked, "");
}

} // namespace
