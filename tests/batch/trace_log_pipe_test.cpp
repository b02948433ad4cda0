// A batch run whose trace log's name leads to a pipe that no one reads or to a stopped terminal: the run
// ends as it would anyway, by its scripts' end, its time limit or a signal, and the log's name takes no line.
#include "support/batch_job.h"
#include "support/patience.h"
#include "support/stopped_terminal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class LogName { pipe, linkToAPipe, linkToAStoppedTerminal };
enum class End { scriptsEnd, timeLimit, signal };

struct Row {
    LogName log;
    End end;
};

std::string rowName(const Row& row)
{
    const char* log = row.log == LogName::pipe          ? "APipe"
                      : row.log == LogName::linkToAPipe ? "ALinkToAPipe"
                                                        : "ALinkToAStoppedTerminal";
    const char* end = row.end == End::scriptsEnd ? "TheScriptsEnd" : row.end == End::timeLimit ? "TheTimeLimit" : "SIGTERM";
    return std::string("LogIs") + log + "RunEndsBy" + end;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << rowName(row);
}

// Far more lines than a pipe's buffer holds, then a pause for the time limit or the signal.
const char* const floodingScript = "for (var i = 0; i < 3000; i++)\n"
                                   "    trace(\"line \" + i + \" ........................................"
                                   "............................................................\");\n"
                                   "trace(\"flooded\");\n"
                                   "if (fileGetContents(\"pause\") != false)\n"
                                   "    pause(300000);\n";

const std::string flooded = "a.vqs(3) flooded\n";

class TraceLogPipe : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "p");
        fs::create_directories(logFolder);
        std::ofstream(dir / "p" / "t.vqp") << R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" sdkVer="3.5" loaderURL="" Param="" CloseBrowser="1" WaitForAgent="0" LaunchBrowser="0"/>
 </Options>
 <Scripts>
  <Script File="a.vqs"/>
 </Scripts>
</Project>
)";
        std::ofstream(dir / "p" / "a.vqs") << floodingScript;
    }
    std::string out() { return readFile(dir / "stdout"); }

    TempDir temp;
    const fs::path& dir = temp.path;
    const fs::path logFolder = dir / "state" / "Vanquil" / "Logs";
    StoppedTerminal terminal;
};

// Regression: the log was opened for reading and writing, so a pipe at its name was its own reader; once
// its buffer was full the script thread waited in a write under the trace lock, where the main thread and
// the signal watcher then waited too: the time limit and SIGTERM never ended the run.
TEST_P(TraceLogPipe, TheRunEndsAsItWouldAndTheLogTakesNothing)
{
    const Row& row = GetParam();
    const fs::path log = logFolder / "Vanquil 3.log";
    const fs::path pipe = dir / "pipe";
    switch (row.log) {
    case LogName::pipe: ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); break;
    case LogName::linkToAPipe:
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        fs::create_symlink(pipe, log);
        break;
    case LogName::linkToAStoppedTerminal:
        ASSERT_FALSE(terminal.name().empty());
        fs::create_symlink(terminal.name(), log);
        break;
    }
    // A pipe is held open by the test, which reads nothing from it until the run has ended.
    const int reader = row.log == LogName::linkToAStoppedTerminal
                           ? -1
                           : open((row.log == LogName::pipe ? log : pipe).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (row.end != End::scriptsEnd)
        std::ofstream(dir / "p" / "pause") << "1";
    std::vector<std::string> args = {"-b", "-p", "p/t.vqp", "-r"};
    if (row.end == End::timeLimit)
        args.insert(args.end(), {"-t", "5"});
    BatchJob job;
    ASSERT_TRUE(job.start(dir, args));
    if (row.end == End::signal) {
        ASSERT_TRUE(waitUntil([&] { return out().find(flooded) != std::string::npos || job.ended(); }, testPatience,
                              std::chrono::milliseconds(20)))
            << out().substr(0, 2000);
        job.send(SIGTERM);
    }
    const int status = job.endStatus(testPatience * 2);
    ASSERT_FALSE(job.hung()) << "held by the trace log\n" << out().substr(0, 2000);
    const int expected = row.end == End::scriptsEnd ? 0 : row.end == End::timeLimit ? 8 : 128 + SIGTERM;
    EXPECT_EQ(BatchJob::exitCode(status), expected) << out().substr(0, 2000);
    // The time limit may come before the last line.
    if (row.end != End::timeLimit) {
        EXPECT_NE(out().find(flooded), std::string::npos);
    }
    if (row.log != LogName::linkToAStoppedTerminal) {
        ASSERT_GE(reader, 0);
        char byte = 0;
        EXPECT_LE(read(reader, &byte, 1), 0);
        close(reader);
        EXPECT_TRUE(fs::is_fifo(row.log == LogName::pipe ? log : pipe));
    }
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    for (const LogName log : {LogName::pipe, LogName::linkToAPipe, LogName::linkToAStoppedTerminal})
        for (const End end : {End::scriptsEnd, End::timeLimit, End::signal})
            table.push_back({log, end});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryLogName, TraceLogPipe, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return rowName(info.param); });

} // namespace
