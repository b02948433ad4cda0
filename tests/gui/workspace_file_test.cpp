// The project desktop file on its own: written and read back, and the files older programs, other
// projects and hands left behind. No window takes part.
#include "ide/vqworkspace.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/config.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks how a project's desktop file is written and read, using files made in a temporary
// directory and samples kept with the test data. Scripts, breakpoints and defines travel in a
// VqWorkspace, while the tree's state passes through a callback that works on the same config
// object; tests without interest in the tree pass none. Round trips compare what comes back with
// what was written. The other tests feed in old, damaged or unsuitable files and check what is
// kept, dropped, clamped or refused.
const std::filesystem::path fixtures = std::filesystem::path(VANQUIL_TEST_DATA) / "workspace";

// What the tree callback received. The flag tells a callback that never ran from one that found no
// selection, since both leave the text empty.
struct TreeCall {
    bool called = false;
    long version = -1;
    wxString selected;
};

VqTreeStateReader recordTree(TreeCall& call)
{
    // Captures the record by reference, so it must outlive the reader. The key is relative and
    // resolves against whatever config path is current when the callback is called.
    return [&call](wxConfigBase* config, long version) {
        call.called = true;
        call.version = version;
        call.selected = config->Read(wxS("Selected"), wxString());
    };
}

std::vector<wxString> files(const VqWorkspace& workspace)
{
    std::vector<wxString> names;
    // Keeps the names without their directories, in the order read, so that order can be compared
    // whatever the location of the test data.
    for (const VqWorkspaceScript& script : workspace.scripts)
        names.push_back(wxFileName(script.file).GetFullName());
    return names;
}

wxString fixture(const std::string& name)
{
    return (fixtures / name).string();
}

wxString script(const std::string& name)
{
    return (fixtures / "scripts" / name).string();
}

TEST(WorkspaceFile, RoundTripKeepsPagesBreakpointsDefinesAndTheTree)
{
    TempDir dir;
    // The project lies three directories below up.vqs, so the stored path has to climb:
    // ../../../up.vqs.
    std::filesystem::create_directories(dir / "a" / "b" / "project");
    const wxString up = (dir / "up.vqs").string();
    const wxString near = (dir / "a" / "b" / "project" / "near.vqs").string();
    // Both scripts must exist on disk, because reading drops breakpoints whose file is missing.
    std::ofstream(up.ToStdString()) << "var up = 1;\n";
    std::ofstream(near.ToStdString()) << "var near = 1;\n";

    VqWorkspace written;
    // Page 1 is the results page; a never-saved script has no file.
    written.scripts = {{up, 0, 12, 3, 40, false}, {near, 2, 0, 0, 7, true}, {wxString(), 3, 0, 0, 0, false}};
    written.breakpoints = {{up, 4, true}, {up, 9, false}, {near, 0, false}};
    // A repeated name must keep both its entries and their order; quotes, a backslash and a $
    // reference must survive the config's own escaping and expansion.
    written.defines.push_back({L"home", L"$HOME/data"});
    written.defines.push_back({L"user", L"tester"});
    written.defines.push_back({L"user", L"later \"quoted\" \\ value"});
    const wxString path = (dir / "a" / "b" / "project" / "p.vqw").string();
    ASSERT_TRUE(writeWorkspace(path, written, [](wxConfigBase* config) { config->Write(wxS("Selected"), "//G"); }));

    const std::string text = readFile(path.ToStdString());
    EXPECT_THAT(text, HasSubstr("Sign=Vanquil project desktop file"));
    EXPECT_THAT(text, HasSubstr("File=../../../up.vqs"));
    // Groups are numbered by page, not by position in the list: pages 0 and 2 give File0 and
    // File2, and the gap at page 1 stays.
    EXPECT_THAT(text, HasSubstr("[OpenScripts/File0]"));
    EXPECT_THAT(text, HasSubstr("[OpenScripts/File2]"));
    EXPECT_THAT(text, Not(HasSubstr("[OpenScripts/File1]")));

    VqWorkspace read;
    TreeCall tree;
    ASSERT_TRUE(readWorkspace(path, read, recordTree(tree)));
    EXPECT_TRUE(tree.called);
    EXPECT_EQ(tree.version, 2);
    EXPECT_EQ(tree.selected, "//G");
    // Three scripts were written, but the one without a file leaves nothing to reopen, so two come
    // back.
    ASSERT_EQ(read.scripts.size(), 2u);
    EXPECT_EQ(read.scripts[0].file, up);
    EXPECT_EQ(read.scripts[0].xOffset, 12);
    EXPECT_EQ(read.scripts[0].firstVisibleLine, 3);
    EXPECT_EQ(read.scripts[0].currentPos, 40);
    EXPECT_FALSE(read.scripts[0].current);
    EXPECT_EQ(read.scripts[1].file, near);
    EXPECT_EQ(read.scripts[1].currentPos, 7);
    EXPECT_TRUE(read.scripts[1].current);
    ASSERT_EQ(read.breakpoints.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.breakpoints[i].file, written.breakpoints[i].file);
        EXPECT_EQ(read.breakpoints[i].line, written.breakpoints[i].line);
        EXPECT_EQ(read.breakpoints[i].enabled, written.breakpoints[i].enabled);
    }
    ASSERT_EQ(read.defines.size(), 3u);
    // Compared by index, so a lost duplicate or a changed order fails as well.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.defines[i].name, written.defines[i].name);
        EXPECT_EQ(read.defines[i].value, written.defines[i].value);
    }
}

TEST(WorkspaceFile, EnvironmentReferencesComeBackAsWritten)
{
    TempDir dir;
    VqWorkspace written;
    // wxConfigBase expands environment references on reading by default. An expanded value would
    // differ here, and saving it again would replace the reference with this machine's path.
    for (const wchar_t* value : {L"$HOME", L"${HOME}/x", L"%HOME%", L"\\$HOME"})
        written.defines.push_back({L"v", value});
    const wxString path = (dir / "p.vqw").string();
    ASSERT_TRUE(writeWorkspace(path, written, nullptr));
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(path, read, nullptr));
    ASSERT_EQ(read.defines.size(), written.defines.size());
    for (size_t i = 0; i < read.defines.size(); ++i)
        EXPECT_EQ(read.defines[i].value, written.defines[i].value);
}

// Bytes the toolkit reads as a character UTF-8 cannot hold come back as U+FFFD, so that the define
// holding them is saved again with the rest.
TEST(WorkspaceFile, CharactersUtf8CannotHoldComeBackAsReplacementCharacters)
{
    TempDir dir;
    const wxString path = (dir / "p.vqw").string();
    // F4 B3 9E 8A follows the UTF-8 bit pattern but works out to 0x13378A, above the highest code
    // point 0x10FFFF. The literal is split before the b, which would otherwise be read as part of
    // the hex escape.
    std::ofstream(path.ToStdString(), std::ios::binary)
        << "[Info]\nSign=Vanquil project desktop file\nVersion=2\n[Defines/D0]\nName=host\nValue=a\xf4\xb3\x9e\x8a" "b\n";
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(path, read, {}));
    ASSERT_EQ(read.defines.size(), 1u);
    EXPECT_EQ(read.defines[0].value, L"a\uFFFDb");
    // A second round trip shows that the replacement is stable: it can be written, and it is read
    // back unchanged.
    ASSERT_TRUE(writeWorkspace(path, read, {}));
    VqWorkspace again;
    ASSERT_TRUE(readWorkspace(path, again, {}));
    ASSERT_EQ(again.defines.size(), 1u);
    EXPECT_EQ(again.defines[0].value, L"a\uFFFDb");
}

TEST(WorkspaceFile, ManyPagesAreReadInTheirFileOrder)
{
    TempDir dir;
    std::ofstream(dir / "s.vqs") << "\n";
    VqWorkspace written;
    // Twelve pages are needed to tell the orders apart: sorted by name, File10 and File11 would
    // come before File2. All pages share one script, so currentPos carries the page number that
    // identifies each entry.
    for (int page = 0; page < 12; ++page)
        written.scripts.push_back({(dir / "s.vqs").string(), page, 0, 0, page, false});
    const wxString path = (dir / "p.vqw").string();
    ASSERT_TRUE(writeWorkspace(path, written, nullptr));
    const std::string text = readFile(path.ToStdString());
    // A file that is not UTF-8 (here one Latin-1 letter) keeps its order too.
    for (const std::string& variant : {text, text + "[Defines/D0]\nName=caf\xe9\n"}) {
        std::ofstream(path.ToStdString(), std::ios::binary | std::ios::trunc) << variant;
        VqWorkspace read;
        ASSERT_TRUE(readWorkspace(path, read, nullptr));
        ASSERT_EQ(read.scripts.size(), 12u);
        for (int page = 0; page < 12; ++page)
            EXPECT_EQ(read.scripts[static_cast<size_t>(page)].currentPos, page);
    }
}

TEST(WorkspaceFile, VersionOneGivesTheTreeItsOldFormatAndTheRestAsUsual)
{
    VqWorkspace read;
    TreeCall tree;
    ASSERT_TRUE(readWorkspace(fixture("version1.vqw"), read, recordTree(tree)));
    // The version is handed on to the callback, so the tree's own code can choose the format: the
    // selection is "2" here, against "//G" in the version 2 round trip.
    EXPECT_EQ(tree.version, 1);
    EXPECT_EQ(tree.selected, "2");
    EXPECT_EQ(files(read), std::vector<wxString>{"a.vqs"});
    EXPECT_EQ(read.scripts[0].currentPos, 4);
    ASSERT_EQ(read.breakpoints.size(), 1u);
    EXPECT_EQ(read.breakpoints[0].file, script("a.vqs"));
    ASSERT_EQ(read.defines.size(), 1u);
    EXPECT_EQ(read.defines[0].value, L"localhost");
}

TEST(WorkspaceFile, ASignInOtherLetterCaseIsNoDesktopFile)
{
    VqWorkspace read;
    // Filled beforehand to show that a refused file leaves the caller's workspace as it was,
    // neither cleared nor partly filled.
    read.defines.push_back({L"kept", L"1"});
    TreeCall tree;
    EXPECT_FALSE(readWorkspace(fixture("sign_other_case.vqw"), read, recordTree(tree)));
    EXPECT_FALSE(tree.called);
    EXPECT_EQ(read.defines.size(), 1u);
    EXPECT_TRUE(read.scripts.empty());
}

TEST(WorkspaceFile, ABreakpointWithoutEnabledComesBackDisabled)
{
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(fixture("no_enabled.vqw"), read, nullptr));
    ASSERT_EQ(read.breakpoints.size(), 2u);
    // The entry is kept with its line; only its enabled state falls back to off.
    EXPECT_EQ(read.breakpoints[0].line, 3);
    EXPECT_FALSE(read.breakpoints[0].enabled);
    EXPECT_TRUE(read.breakpoints[1].enabled);
}

TEST(WorkspaceFile, BreakpointsOnMissingFilesAreDropped)
{
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(fixture("missing_files.vqw"), read, nullptr));
    ASSERT_EQ(read.breakpoints.size(), 1u);
    EXPECT_EQ(read.breakpoints[0].file, script("b.vqs"));
    // Scripts are only tried: opening a missing one fails quietly later.
    EXPECT_EQ(files(read), (std::vector<wxString>{"gone.vqs", "b.vqs"}));
}

TEST(WorkspaceFile, TwoCurrentEntriesAreBothMarked)
{
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(fixture("two_current.vqw"), read, nullptr));
    ASSERT_EQ(read.scripts.size(), 2u);
    // The reader does not choose between them, so its caller has to cope with more than one
    // current script.
    EXPECT_TRUE(read.scripts[0].current);
    EXPECT_TRUE(read.scripts[1].current);
}

TEST(WorkspaceFile, ValuesOutOfRangeAreSkippedOrClamped)
{
    VqWorkspace read;
    ASSERT_TRUE(readWorkspace(fixture("out_of_range.vqw"), read, nullptr));
    // File order, not name order: File10 comes first.
    ASSERT_EQ(files(read), (std::vector<wxString>{"b.vqs", "a.vqs"}));
    EXPECT_EQ(read.scripts[0].xOffset, 0);
    EXPECT_EQ(read.scripts[0].firstVisibleLine, 0);
    // Positions end up within 0 to INT_MAX, whereas the breakpoints are left out altogether.
    EXPECT_EQ(read.scripts[0].currentPos, INT_MAX);
    EXPECT_EQ(read.scripts[1].currentPos, 0);
    EXPECT_TRUE(read.breakpoints.empty());
    ASSERT_EQ(read.defines.size(), 1u);
    EXPECT_EQ(read.defines[0].value, L"$HOME/data");
}

// The desktop file's rows of the table of hostile files (the batch program's tests hold the others):
// what is not a regular file within its bound restores nothing, and at once; what is, however odd,
// is read as a desktop file, without a crash.
TEST(WorkspaceFile, HostileFilesRestoreNothingOrReadWithoutACrash)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.vqw");
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends.
    // Both must therefore be refused by kind, without waiting or reading to the end.
    ASSERT_EQ(mkfifo((dir / "fifo.vqw").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.vqw");
    // resize_file needs an existing file. It then extends it to 4194305 bytes, one above 4 MiB,
    // without writing that much data.
    std::ofstream(dir / "large.vqw").close();
    std::filesystem::resize_file(dir / "large.vqw", 4 * 1024 * 1024 + 1);
    for (const char* name : {"missing.vqw", "folder.vqw", "fifo.vqw", "zero.vqw", "large.vqw"}) {
        VqWorkspace read;
        EXPECT_FALSE(readWorkspace((dir / name).string(), read, nullptr)) << name;
    }
    // Builds one group name of 100000 nested levels, the first a plus 99999 repeats, to show that
    // depth does not exhaust the stack.
    std::string deepGroup = "[a";
    for (int level = 1; level < 100000; ++level)
        deepGroup += "/a";
    const std::string sign = "[Info]\nSign=Vanquil project desktop file\nVersion=2\n";
    // The long value has 4190208 characters, which leaves 4096 bytes for the lines around it and
    // keeps the file under 4 MiB. The text with the NUL needs its explicit length of 29, since a
    // plain C string would end at the NUL.
    const std::vector<std::pair<const char*, std::string>> odd = {
        {"deep.vqw", sign + deepGroup + "]\nx=1\n"},
        {"token.vqw", sign + "[Defines/D0]\nName=x\nValue=" + std::string(4 * 1024 * 1024 - 4096, 'A') + "\n"},
        {"utf8.vqw", sign + "[Defines/D0]\nName=\xff\xfe\nValue=\xc3\n"},
        {"nul.vqw", sign + std::string("[Defines/D0]\nName=x\0y\nValue=1\n", 29)},
    };
    for (const auto& [name, text] : odd) {
        std::ofstream(dir / name, std::ios::binary) << text;
        VqWorkspace read;
        EXPECT_TRUE(readWorkspace((dir / name).string(), read, nullptr)) << name;
    }
}

TEST(WorkspaceFile, AFailedWriteSaysWhy)
{
    TempDir dir;
    std::ofstream(dir / "plain") << "x";
    // Cleared before each call, so that an error left from earlier cannot pass for the writer's
    // own.
    errno = 0;
    EXPECT_FALSE(writeWorkspace((dir / "plain" / "p.vqw").string(), VqWorkspace(), nullptr));
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    // /dev/full opens normally and fails only when data reaches it, so the writer must notice a
    // failed write or flush, not just a failed open, and keep errno intact until it returns.
    EXPECT_FALSE(writeWorkspace(wxS("/dev/full"), VqWorkspace(), nullptr));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(WorkspaceFile, TheDesktopFileLiesBesideTheProject)
{
    // Only the last extension is exchanged, in whatever letter case: demo.v1.VQP keeps its .v1. A
    // name without an extension gains one.
    EXPECT_EQ(workspaceFileName(wxS("/p/demo.vqp")), "/p/demo.vqw");
    EXPECT_EQ(workspaceFileName(wxS("/p/demo")), "/p/demo.vqw");
    EXPECT_EQ(workspaceFileName(wxS("/p/demo.v1.VQP")), "/p/demo.v1.vqw");
}

} // namespace
