#include "omrellib/_debug.h"

#include "omrellib/_utf8.h"
#include "support/file_size_limit.h"
#include "support/patience.h"
#include "support/stopped_terminal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <regex>
#include <thread>
#include <vector>

DBG_UNIT_REGISTER()

using namespace Omrel::Debug;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// The descriptor flags of this process's open file at path; -1 when it has none open there.
int descriptorFlagsOf(const std::filesystem::path& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == path)
            return fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    }
    return -1;
}

class TraceTest : public testing::Test {
protected:
    void TearDown() override { dbgTraceStop(); }
    TempDir dir;
};

} // namespace

TEST(TracePrefix, IntervalFormsAroundTheMillisecondBoundary)
{
    struct Case {
        uint64_t micros;
        const char* field;
    } cases[] = {
        {0, "|     0 | "},
        {99999, "| 99999 | "},
        {100000, "|000100*| "},
        {1234567, "|001234*| "},
    };
    for (const Case& c : cases) {
        const std::string prefix = formatLinePrefix(10, 20, 30, "ide/ideapp.cpp", 53, 0x1a2b, c.micros);
        EXPECT_EQ(prefix, std::string("10:20:30 ideapp,53              1A2B ") + c.field) << c.micros;
    }
}

TEST(TracePrefix, SourceField)
{
    struct Case {
        const char* path;
        int line;
        const char* expected;
    } cases[] = {
        {"../ide/ideapp.cpp", 53, "10:20:30 ideapp,53              0001 |     0 | "},
        {"common/omrellib/_vector.h", 1874, "10:20:30 _vector.h,1874         0001 |     0 | "},
        // A field longer than 22 columns is written whole and pushes the rest right.
        {"a/averyveryverylongname_x.cpp", 12345, "10:20:30 averyveryverylongname_x,12345 0001 |     0 | "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLinePrefix(10, 20, 30, c.path, c.line, 1, 0), c.expected) << c.path;
}

// The interval of a new log's first line counts from the last line this process wrote to any log, so
// it is 0 only for the process's first line (below).
TEST_F(TraceTest, NewLogStartsWithTitleBlock)
{
    const auto log = dir / "new.log";
    dbgTraceToTextFile(log.wstring());
    DBG_TRACE(L"value %d of %s", 42, L"wide");
    dbgTraceStop();
    const auto text = lines(readFile(log));
    ASSERT_EQ(text.size(), 6u);
    const std::regex prefix(R"(^\d\d:\d\d:\d\d (_debug|trace_test),\d+ +[0-9A-F]{4,8} \|( {0,5}\d+ |\d{6}\*)\| )");
    for (const std::string& line : text)
        EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    EXPECT_EQ(text[0].substr(text[0].size() - 71), std::string(71, '=')) << text[0];
    EXPECT_TRUE(std::regex_search(text[1], std::regex(R"(Started log to file at \d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)")));
    EXPECT_TRUE(std::regex_search(text[2], std::regex(R"(CPU Speed \d+ Khz$)")));
    EXPECT_NE(text[3].find(std::string(72, '=')), std::string::npos);
    EXPECT_EQ(text[4].substr(text[4].size() - 3), " | ");
    EXPECT_NE(text[5].find(" trace_test,"), std::string::npos);
    EXPECT_EQ(text[5].substr(text[5].find("| value")), "| value 42 of wide");
}

// Regression: the check of the interval 0 ran in the test process, where any test before it had
// written a line already (a repeated or shuffled run). A process of its own, started afresh rather
// than forked from this one, writes its first line.
TEST(TraceDeathTest, TheFirstLineOfAProcessShowsTheIntervalZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string first;
            {
                const TempDir dir;
                dbgTraceToTextFile((dir / "first.log").wstring());
                dbgTraceStop();
                first = lines(readFile(dir / "first.log")).at(0);
            }
            std::fprintf(stderr, "first line: %s", first.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "first line: [0-9:]{8} _debug,[0-9]+ +[0-9A-F]{4,8} \\|     0 \\| ={71}$");
}

TEST_F(TraceTest, TextIsUtf8AndNonCharactersAreReplaced)
{
    const auto log = dir / "utf8.log";
    dbgTraceToTextFile(log.wstring());
    DBG_TRACE(std::wstring(L"\u00e4\u20ac\U0001F600") + static_cast<wchar_t>(0xD800));
    dbgTraceStop();
    EXPECT_NE(readFile(log).find("\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\n"), std::string::npos);
}

TEST_F(TraceTest, NothingIsWrittenWhenNoLogIsOpenOrItIsSuspended)
{
    DBG_TRACE(L"before any log");
    const auto log = dir / "suspend.log";
    dbgTraceToTextFile(log.wstring());
    dbgTraceSuspendLog();
    DBG_TRACE(L"while suspended");
    dbgTraceResumeLog();
    DBG_TRACE(L"after resume");
    dbgTraceStop();
    DBG_TRACE(L"after stop");
    const std::string text = readFile(log);
    EXPECT_EQ(text.find("before any log"), std::string::npos);
    EXPECT_EQ(text.find("while suspended"), std::string::npos);
    EXPECT_NE(text.find("after resume"), std::string::npos);
    EXPECT_EQ(text.find("after stop"), std::string::npos);
}

TEST_F(TraceTest, NewLogEmptiesTheFileAndAppendKeepsIt)
{
    const auto log = dir / "again.log";
    dbgTraceToTextFile(log.wstring());
    DBG_TRACE(L"first run");
    dbgTraceToTextFile(log.wstring());
    DBG_TRACE(L"second run");
    dbgTraceAppendToTextFile(log.wstring());
    DBG_TRACE(L"third run");
    dbgTraceStop();
    const std::string text = readFile(log);
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
    EXPECT_NE(text.find("third run"), std::string::npos);
    EXPECT_EQ(lines(text).size(), 12u);
}

TEST_F(TraceTest, LogThatCannotBeOpenedDropsLinesSilently)
{
    const auto before = dir / "before.log";
    dbgTraceToTextFile(before.wstring());
    DBG_TRACE(L"kept");
    dbgTraceToTextFile((dir / "missing" / "folder.log").wstring());
    EXPECT_FALSE(_logToFileTracer.isOpen());
    DBG_TRACE(L"dropped");
    dbgTraceResumeLog();
    DBG_TRACE(L"dropped after a resume");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // The earlier log ended where the new one was asked for.
    const std::string earlier = readFile(before);
    EXPECT_NE(earlier.find("kept"), std::string::npos);
    EXPECT_EQ(earlier.find("dropped"), std::string::npos);
    // The program goes on, and a later log works.
    const auto later = dir / "later.log";
    dbgTraceToTextFile(later.wstring());
    DBG_TRACE(L"after");
    dbgTraceStop();
    const std::string text = readFile(later);
    EXPECT_NE(text.find("after"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// Regression: the processes that a program started kept its log open, and a log name outside ASCII
// ended the program with an exception.
TEST_F(TraceTest, TheLogIsNoFileOfTheProcessesTheProgramStarts)
{
    const auto log = dir / "Protokoll ü.log";
    const std::wstring name = Omrel::fromUtf8(log.string());
    dbgTraceToTextFile(name);
    EXPECT_EQ(descriptorFlagsOf(log), FD_CLOEXEC);
    dbgTraceAppendToTextFile(name);
    EXPECT_EQ(descriptorFlagsOf(log), FD_CLOEXEC);
    dbgTraceSuspendLog();
    EXPECT_EQ(descriptorFlagsOf(log), -1);
    dbgTraceResumeLog();
    EXPECT_EQ(descriptorFlagsOf(log), FD_CLOEXEC);
    DBG_TRACE(L"written");
    dbgTraceStop();
    EXPECT_NE(readFile(log).find("written"), std::string::npos);
}

// Regression: a pipe at the log's name was opened for reading and writing, its own reader, so the
// line that found it full held the thread that traced, and every other one at the trace lock, for
// good. A name that leads to no regular file takes no line, and tracing goes on.
TEST_F(TraceTest, ALogNameThatIsNoRegularFileTakesNoLine)
{
    const auto log = dir / "held.log";
    const auto pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const StoppedTerminal terminal;
    ASSERT_FALSE(terminal.name().empty());
    struct Case {
        const char* what;
        std::function<void()> make;
        bool reader;
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }, false},
        {"a pipe that is read", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }, true},
        {"a link to a pipe", [&] { std::filesystem::create_symlink(pipe, log); }, false},
        {"a link to a stopped terminal", [&] { std::filesystem::create_symlink(terminal.name(), log); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log);
        c.make();
        const int reader = c.reader ? open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // In a child, which the test can end when it is held.
        const pid_t child = fork();
        if (child == 0) {
            for (const bool append : {false, true}) {
                append ? dbgTraceAppendToTextFile(log.wstring()) : dbgTraceToTextFile(log.wstring());
                for (int i = 0; i < 2000; ++i)
                    DBG_TRACE(L"line %d %s", i, std::wstring(100, L'x').c_str());
                if (_logToFileTracer.isOpen())
                    _exit(10);
            }
            dbgTraceResumeLog();
            _exit(_logToFileTracer.isOpen() ? 11 : 0);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + testPatience;
        bool ended = false;
        while (!(ended = waitpid(child, &status, WNOHANG) == child) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "held by the log";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0);
            close(reader);
        }
    }
}

TEST_F(TraceTest, LinesOfSeveralThreadsNeverInterleave)
{
    const auto log = dir / "threads.log";
    dbgTraceToTextFile(log.wstring());
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                DBG_TRACE(L"thread %d line %d %s", t, i, L"end");
        });
    for (auto& th : threads)
        th.join();
    dbgTraceStop();
    const auto text = lines(readFile(log));
    ASSERT_EQ(text.size(), 5u + 6 * 500);
    const std::regex line(R"(\d\d:\d\d:\d\d trace_test,\d+ +[0-9A-F]{4,8} \|( *\d+ |\d{6}\*)\| thread \d line \d+ end)");
    for (size_t i = 5; i < text.size(); ++i)
        ASSERT_TRUE(std::regex_match(text[i], line)) << text[i];
}

// Regression: a line that crossed the file-size limit went in up to the limit, so the log ended in
// half a line. A line that does not fit is dropped whole; the program goes on.
TEST_F(TraceTest, ALineThatDoesNotFitIsDroppedWhole)
{
    const auto log = dir / "limited.log";
    const rlim_t limit = 4000;
    const int status = runWithFileSizeLimit(limit, [&] {
        dbgTraceToTextFile(log.wstring());
        for (int i = 0; i < 100; ++i)
            DBG_TRACE(L"line %03d %s", i, std::wstring(100, L'x').c_str());
        dbgTraceStop();
        return 0;
    });
    EXPECT_EQ(status, 0);
    const std::string text = readFile(log);
    EXPECT_LE(text.size(), limit);
    ASSERT_TRUE(text.ends_with('\n'));
    EXPECT_TRUE(std::string_view(text).substr(0, text.size() - 1).ends_with(std::string(100, 'x')))
        << text.substr(text.size() - 200);
    const auto written = lines(text);
    ASSERT_GT(written.size(), 6u);
    const std::regex line(R"(\d\d:\d\d:\d\d trace_test,\d+ +[0-9A-F]{4,16} \|( *\d+ |\d{6}\*)\| line (\d{3}) x{100})");
    for (size_t i = 5; i < written.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(written[i], match, line)) << written[i];
        EXPECT_EQ(std::stoi(match[2]), static_cast<int>(i - 5));
    }
}

// Regression: units made on the stack stayed registered under their names' addresses after they went, and
// a repeated run's units, made at the same addresses, were taken for them. Units live as long as the
// process, as each source file's does.
TEST(TraceUnit, UnitsOfEquallyNamedFilesAreAllKept)
{
    static std::list<DbgTraceUnit> kept;
    const size_t before = DbgTraceUnit::units->size();
    const DbgTraceUnit& a = kept.emplace_back("one/same.cpp", nullptr);
    const DbgTraceUnit& b = kept.emplace_back("two/same.cpp", nullptr);
    EXPECT_EQ(DbgTraceUnit::units->size(), before + 2);
    EXPECT_EQ(a.name, L"same");
    EXPECT_EQ(b.name, L"same");
    EXPECT_EQ(b.index, a.index + 1);
    EXPECT_EQ(a.level, 1);
}

TEST(CpuTime, CalibratedToAUsableRate)
{
    EXPECT_GT(CpuTime::_cpuSpeedHz, 0u);
    EXPECT_EQ(CpuTime::_cpuSpeedKhz, CpuTime::_cpuSpeedHz / 1000);
}
