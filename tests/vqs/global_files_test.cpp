// fileGetContents and filePutContents: whole UTF-8 files, named absolutely, from the home folder
// or relative to the project file's folder.

#include "interp_fixture.h"
#include "project_source_fixture.h"
#include "support/temp_dir.h"

#include "omrellib/_utf8.h"

#include <fstream>

using namespace vqstest;

namespace {

// Runs short scripts that read and write files in a temporary directory, then compares the printed
// value of the script variable `r` and the bytes left on disk. The fixture makes that directory
// the project file's folder, so relative names resolve there; later tests change the project name,
// HOME or the working directory to reach the other bases. Each call of result() uses a new
// interpreter, so what one script wrote reaches the next through the file.
class GlobalFiles : public testing::Test {
protected:
    GlobalFiles() { project.options.projectFileName = folder + L"/demo.vqp"; }

    void write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a script opens the file. Binary mode keeps them exactly as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The printed value of `r` after the script.
    std::wstring result(const std::wstring& script)
    {
        Interp s(script);
        s.run();
        return s.global(L"r").toPrintableString(1);
    }

    // The order of these members matters: `folder` is initialised from `dir.path`, and the
    // constructor body then uses both `folder` and `project`.
    TempDir dir;
    std::wstring folder = Omrel::fromUtf8(dir.path.string());
    FakeProjectSource project;
};

TEST_F(GlobalFiles, WhatIsWrittenReadsBackUnchanged)
{
    EXPECT_EQ(result(L"var r = filePutContents('" + folder + L"/out.txt', 'Grüße \\u20ac\\nzwei');"), L"true");
    // The literal is split after \x9F because the following "e" is a hex digit and would be taken
    // into the escape.
    EXPECT_EQ(readFile(dir / "out.txt"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\nzwei");
    EXPECT_EQ(result(L"var r = fileGetContents('" + folder + L"/out.txt') == 'Grüße \\u20ac\\nzwei';"), L"true");
}

TEST_F(GlobalFiles, RelativeNamesLieInTheProjectFilesFolder)
{
    write("data.txt", "in project");
    EXPECT_EQ(result(L"var r = fileGetContents('data.txt');"), L"\"in project\"");
    EXPECT_EQ(result(L"var r = fileGetContents('./sub/../data.txt');"), L"\"in project\"");
    EXPECT_EQ(result(L"var r = filePutContents('made.txt', 1.5);"), L"true");
    EXPECT_EQ(readFile(dir / "made.txt"), "1.5");
}

TEST_F(GlobalFiles, ReadsWhatTheFileHolds)
{
    struct Case {
        std::string bytes;
        const wchar_t* printed;
    };
    // A leading byte order mark is dropped, and text ends at the first null character. That case
    // passes the length 12 (6 + 1 + 5) because a plain literal would already stop at the null in
    // C++.
    const Case cases[] = {
        {"", L"\"\""},
        {"\xEF\xBB\xBFwith mark", L"\"with mark\""},
        {std::string("before\0after", 12), L"\"before\""},
        // Another encoding is a failed read, never an empty text that looks like an empty file.
        {"caf\xE9", L"false"},
    };
    for (const Case& c : cases) {
        write("case.txt", c.bytes);
        EXPECT_EQ(result(L"var r = fileGetContents('case.txt');"), c.printed) << c.bytes;
    }
}

TEST_F(GlobalFiles, WhatCannotBeOpenedAnswersFalse)
{
    EXPECT_EQ(result(L"var r = fileGetContents('missing.txt');"), L"false");
    EXPECT_EQ(result(L"var r = fileGetContents('" + folder + L"');"), L"false");
    EXPECT_EQ(result(L"var r = filePutContents('no/such/folder/x.txt', 'x');"), L"false");
    // A failed write must not leave the missing parent folders behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(GlobalFiles, AnEmptyOrNullContentEmptiesTheFile)
{
    write("full.txt", "old content");
    EXPECT_EQ(result(L"var r = filePutContents('full.txt', '');"), L"true");
    EXPECT_EQ(std::filesystem::file_size(dir / "full.txt"), 0u);
    // The file is filled again so that the second size check proves the null write emptied it, not
    // the one before.
    write("full.txt", "old content");
    EXPECT_EQ(result(L"var r = filePutContents('full.txt', null);"), L"true");
    EXPECT_EQ(std::filesystem::file_size(dir / "full.txt"), 0u);
}

TEST_F(GlobalFiles, TheHomeFolderIsTheTilde)
{
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.path.c_str(), 1);
    write("home.txt", "at home");
    // The project folder is pointed elsewhere, so the file can be found through the tilde alone.
    project.options.projectFileName = L"/nowhere/demo.vqp";
    const std::wstring read = result(L"var r = fileGetContents('~/home.txt');");
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(read, L"\"at home\"");
}

TEST_F(GlobalFiles, WithoutProjectARelativeNameLiesInTheWorkingDirectory)
{
    project.hasProject = false;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    write("cwd.txt", "here");
    const std::wstring read = result(L"var r = fileGetContents('cwd.txt');");
    // The old directory is restored before the check and before the temporary directory is
    // removed.
    std::filesystem::current_path(before);
    EXPECT_EQ(read, L"\"here\"");
}

} // namespace
