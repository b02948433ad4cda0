/*
 * Checks that a failed assertion ends the process with assertionExitStatus and puts its message in
 * the trace file. The failing code runs in a child process through EXPECT_EXIT, which must set the
 * trace file before it fails. The parent then reads the last line of that file, as nothing kept in
 * the child's memory comes back to it.
 */
#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "omrellib/_vector.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Trailing newlines go first, otherwise the search would stop at the final one and return an empty
// line. "a\nb\n" gives "b", and text without a newline is returned whole.
std::string lastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    size_t nl = trimmed.rfind('\n');
    return nl == std::string::npos ? trimmed : trimmed.substr(nl + 1);
}

void failIndexCheck()
{
    // A new vector is empty, so index 3 breaks index<size().
    Omrel::Containers::Vector<int> v;
    (void)v[3];
}

} // namespace

class AssertDeathTest : public testing::Test {
protected:
    // The forked child writes into this folder, so the parent can read its log.
    TempDir dir;
};

TEST_F(AssertDeathTest, WritesOneLineAtMiscAndExits)
{
    const auto log = dir / "assert.log";
    EXPECT_EXIT(
        {
            Omrel::Debug::dbgTraceToTextFile(log.wstring());
            failIndexCheck();
        },
        testing::ExitedWithCode(Omrel::assertionExitStatus), "");
    const std::string line = lastLine(readFile(log));
    EXPECT_NE(line.find(" _misc,"), std::string::npos) << line;
    EXPECT_NE(line.find("| Assertion failed: index<size(), common/omrellib/_vector.h:"), std::string::npos) << line;
}

TEST_F(AssertDeathTest, PercentSignIsWrittenLiterally)
{
    const auto log = dir / "percent.log";
    EXPECT_EXIT(
        {
            Omrel::Debug::dbgTraceToTextFile(log.wstring());
            int a = 7;
            DBG_ASSERT(a%2==0 && "100%s done");
        },
        testing::ExitedWithCode(Omrel::assertionExitStatus), "");
    // 7%2 is 1, so the assertion fails. Used as a format string, its text would have %2 and %s
    // read as conversions.
    EXPECT_NE(lastLine(readFile(log)).find("Assertion failed: a%2==0 && \"100%s done\", "), std::string::npos);
}

TEST_F(AssertDeathTest, StopsTheProcessFromAnotherThread)
{
    const auto log = dir / "thread.log";
    // The exit with status 0 is reached only if the worker's failure does not end the whole
    // process, and that status would fail the test.
    EXPECT_EXIT(
        {
            Omrel::Debug::dbgTraceToTextFile(log.wstring());
            std::thread worker(failIndexCheck);
            worker.join();
            std::exit(0);
        },
        testing::ExitedWithCode(Omrel::assertionExitStatus), "");
    EXPECT_NE(lastLine(readFile(log)).find("Assertion failed: index<size()"), std::string::npos);
}

TEST_F(AssertDeathTest, StopsWithoutALogToo)
{
    EXPECT_EXIT(failIndexCheck(), testing::ExitedWithCode(Omrel::assertionExitStatus), "");
}
