/*
 * Tests the helpers that rewrite command-line arguments, quote a string and look a program up in a
 * search path. The first two run over tables of inputs and expected outputs. The lookups use real
 * files in temporary folders and depend on process-wide state, so they share a fixture.
 */
#include "vqcmdline.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace {

struct ArgvCase {
    const wchar_t* in;
    const wchar_t* out;
};

// An odd run of n backslashes before a quote shrinks to (n-1)/2: three become one, one becomes
// none. Even runs, and runs not followed by a quote, stay as they are.
const ArgvCase argvCases[] = {
    {L"plain", L"plain"},
    {L"a\\\"b", L"a\"b"},
    {L"a\\\\\\\"b", L"a\\\"b"},
    {L"a\\\\\"b", L"a\\\\\"b"},
    {L"c:\\dir\\x", L"c:\\dir\\x"},
    {L"ends\\", L"ends\\"},
    {L"ends\\\\\\", L"ends\\\\\\"},
    {L"\\\"x\\\"", L"\"x\""},
    {L"\\\\\\\\\\\"", L"\\\\\""},
    {L"", L""},
};

TEST(PreprocessArgv, ShortensOddBackslashRunsBeforeQuotes)
{
    std::vector<std::wstring> storage;
    for (const ArgvCase& c : argvCases)
        storage.emplace_back(c.in);
    // Pointers are taken only once storage is full, since growing it could move the strings and
    // leave earlier pointers dangling.
    std::vector<wchar_t*> argv;
    for (std::wstring& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    preprocessArgv(static_cast<int>(argv.size()), argv.data());
    for (size_t i = 0; i < std::size(argvCases); ++i)
        EXPECT_STREQ(argv[i], argvCases[i].out) << "argument " << i;
}

struct QuoteCase {
    const wchar_t* in;
    const wchar_t* out;
};

// A trailing backslash is not doubled, and text without blanks is quoted too.
const QuoteCase quoteCases[] = {
    {L"", L"\"\""},
    {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    {L"C:\\path with blank\\", L"\"C:\\path with blank\\\""},
    {L"/usr/bin/firefox", L"\"/usr/bin/firefox\""},
};

TEST(QuoteCmdStr, QuotesAndEscapesOnlyDoubleQuotes)
{
    for (const QuoteCase& c : quoteCases)
        EXPECT_EQ(quoteCmdStr(c.in), c.out);
}

// Changes the working folder and the search-path variables for one test and puts them back.
class FindInPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = std::filesystem::current_path();
        for (const char* name : {"Path", "path", "PATH"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, distinct from an empty value, so that TearDown
            // unsets it again.
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        // Both spellings win over PATH, so an inherited value would hide the one a test sets.
        unsetenv("Path");
        unsetenv("path");
        std::filesystem::create_directories(tmp / "work");
        std::filesystem::create_directories(tmp / "bin1");
        std::filesystem::create_directories(tmp / "bin2");
        std::filesystem::current_path(tmp / "work");
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldCwd);
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void touch(const std::filesystem::path& file) { std::ofstream(file) << "x"; }
    std::wstring path(const std::string& relative) { return (tmp.path / relative).wstring(); }

    TempDir tmp;
    std::filesystem::path oldCwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(FindInPathTest, SearchesFoldersInOrder)
{
    touch(tmp / "bin2" / "tool");
    // The list holds a folder that does not exist and, between the two colons, an empty entry;
    // neither may stop the search before bin2.
    const std::string list = (tmp / "missing").string() + ":" + (tmp / "bin1").string() + "::" + (tmp / "bin2").string();
    setenv("PATH", list.c_str(), 1);
    EXPECT_EQ(findInPath(L"tool"), path("bin2/tool"));
    touch(tmp / "bin1" / "tool");
    EXPECT_EQ(findInPath(L"tool"), path("bin1/tool"));
    EXPECT_EQ(findInPath(L"nothing-like-this"), L"");
    EXPECT_EQ(findInPath(L""), L"");
}

TEST_F(FindInPathTest, WorkingFolderComesFirstAndIsMadeAbsolute)
{
    touch(tmp / "bin1" / "tool");
    touch(tmp / "work" / "tool");
    setenv("PATH", (tmp / "bin1").c_str(), 1);
    EXPECT_EQ(findInPath(L"tool"), path("work/tool"));
    // findInSearchPath leaves out the working folder, so the same name gives the copy in bin1.
    EXPECT_EQ(findInSearchPath(L"tool"), path("bin1/tool"));
    EXPECT_EQ(findInPath(path("bin1/tool")), path("bin1/tool"));
}

TEST_F(FindInPathTest, PathVariableSpellingsTakePrecedence)
{
    touch(tmp / "bin1" / "tool");
    touch(tmp / "bin2" / "tool");
    setenv("PATH", (tmp / "bin1").c_str(), 1);
    setenv("path", (tmp / "bin2").c_str(), 1);
    EXPECT_EQ(findInPath(L"tool"), path("bin2/tool"));
    // path still names bin2, so finding bin1 shows that Path outranks it.
    setenv("Path", (tmp / "bin1").c_str(), 1);
    EXPECT_EQ(findInPath(L"tool"), path("bin1/tool"));
}

TEST_F(FindInPathTest, FoldersAreNotFiles)
{
    // The folder bears the very name searched for, so a check for mere existence would wrongly
    // match.
    std::filesystem::create_directories(tmp / "bin1" / "tool");
    setenv("PATH", (tmp / "bin1").c_str(), 1);
    EXPECT_EQ(findInPath(L"tool"), L"");
}

} // namespace
