// Creating, opening and saving project files.
#include "project_test_util.h"

#include "omrellib/_assert.h"
#include "support/unix_socket.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// The exact text that save() writes for a project without options or nodes. Other tests use it as
// the smallest file that open() accepts.
const char* const emptyProjectXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\"/>\n";

TEST(ProjectFile, NewProjectIsWrittenBare)
{
    TempDir tmp;
    VqProject project;
    ASSERT_TRUE(project.create());
    EXPECT_TRUE(project.newFlag);
    EXPECT_FALSE(project.modifiedFlag);
    EXPECT_EQ(project.getFileName(), wxString());
    EXPECT_EQ(project.getRootNode().getName(), wxString("New Project"));
    // The name has no extension, so ".vqp" is added to the file, while the root node is named "p"
    // without it.
    ASSERT_TRUE(project.save(wx(tmp / "p")));
    EXPECT_EQ(readFile(tmp / "p.vqp"), emptyProjectXml);
    EXPECT_FALSE(project.newFlag);
    EXPECT_EQ(project.getRootNode().getName(), wxString("p"));

    // The first call adds an Options element. That alone does not count as a change, yet the next
    // save writes the element out.
    project.options();
    EXPECT_FALSE(project.modifiedFlag);
    ASSERT_TRUE(project.save());
    EXPECT_EQ(readFile(tmp / "p.vqp"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<Project App=\"Vanquil\" Version=\"1.0\">\n <Options/>\n</Project>\n");
}

// Fills a project with texts that are awkward in XML, saves it, opens it again and saves it under
// a second name. Equal files show that neither reading nor writing loses or alters anything.
TEST(ProjectFile, CreateSaveReopenGivesTheSameXml)
{
    TempDir tmp;
    VqProject project;
    project.create();
    ASSERT_TRUE(project.save(wx(tmp / "first.vqp")));
    VqProjectOptions* options = project.options();
    options->appLoadType(VqProjectOptions::altAir);
    // Quotes, "&" and "<" have a meaning in XML, and a raw line break in an attribute would be
    // read back as a space, so all of them depend on escaping.
    options->launchParam(L"app \"quoted\" & <odd>\nsecond line");
    options->allowMultiConnection(true);
    VqProjectNode root = project.getRootNode();
    VqProjectNode group = root.addGroup(L"Smoke");
    // The script file is never created: adding a script does not require it to exist.
    ASSERT_FALSE(group.addScript(wxFileName(wx(tmp / "tests" / "login.vqs"))).isNull());
    ASSERT_FALSE(group.addGroup(L"Inner \u00e9\u4e2d").isNull());
    ASSERT_FALSE(root.addScript(wxFileName(L"/elsewhere/x.vqs")).isNull());
    // XML 1.0 cannot hold the character U+0001, not even as a character reference, so the file has
    // to carry it in another form, checked at the end of the test.
    ASSERT_FALSE(root.addGroup(L"ctrl\x01").isNull());
    EXPECT_TRUE(project.modifiedFlag);
    ASSERT_TRUE(project.save());
    EXPECT_FALSE(project.modifiedFlag);

    VqProject reopened;
    ASSERT_TRUE(reopened.open(wx(tmp / "first.vqp")));
    EXPECT_EQ(reopened.options()->launchParam(), wxString(L"app \"quoted\" & <odd>\nsecond line"));
    EXPECT_EQ(allPaths(reopened), allPaths(project));
    ASSERT_TRUE(reopened.save(wx(tmp / "second.vqp")));
    EXPECT_EQ(readFile(tmp / "second.vqp"), readFile(tmp / "first.vqp"));
    // A script below the project's folder is stored relative to it, with forward slashes, so the
    // folder can be moved as a whole.
    EXPECT_NE(readFile(tmp / "first.vqp").find("File=\"tests/login.vqs\""), std::string::npos);
    // The label is stored as a backslash followed by "x01", four plain characters, not as the
    // control character.
    EXPECT_NE(readFile(tmp / "first.vqp").find("Label=\"ctrl\\x01\""), std::string::npos);
}

TEST(ProjectFile, GoldenFileIsReadAndWrittenUnchanged)
{
    TempDir tmp;
    // The test saves over the file it opens, so it works on a copy and leaves the fixture alone.
    std::filesystem::copy_file(fixture("golden.vqp"), tmp / "golden.vqp");
    VqProject project;
    ASSERT_TRUE(project.open(wx(tmp / "golden")));
    // The path is split into folder, name and extension. The folder has no slash at its end and
    // the extension no dot, although the file was opened without naming the extension.
    EXPECT_EQ(project.dir, wx(tmp.path));
    EXPECT_EQ(project.name, wxString("golden"));
    EXPECT_EQ(project.ext, wxString("vqp"));
    EXPECT_FALSE(project.newFlag);

    const VqProjectOptions* options = project.options();
    EXPECT_EQ(options->appLoadType(), VqProjectOptions::altRemoteLoader);
    EXPECT_EQ(options->sdkVer(), wxString("3.5"));
    EXPECT_EQ(options->loaderURL(), wxString("http://localhost/loader.html"));
    EXPECT_EQ(options->launchParam(), wxString("app/Main.swf"));
    EXPECT_TRUE(options->closeBrowser()); // "no" is not "0"
    EXPECT_FALSE(options->waitForAgent());
    EXPECT_TRUE(options->launchBrowser());
    EXPECT_TRUE(options->acceptConnectionAlways());
    EXPECT_FALSE(options->allowMultiConnection()); // "yes" is not "1"

    // Parents come before their children, and siblings keep their order. The double slash between
    // levels stays distinct from the single slashes inside a script's path.
    const std::vector<std::string> expected = {
        "//", "//All", "//All//Smoke", "//All//Smoke//tests/login.vqs", "//All//Smoke//tests/smoke/a.vqs",
        "//All//Empty", "//All//../shared/x.vqs", "//top.vqs"};
    EXPECT_EQ(allPaths(project), expected);

    // getNextScript() passes over groups: from the root, the first step reaches tests/login.vqs
    // inside All and Smoke, the second the script after it.
    VqProjectNode backslashed = project.getRootNode().getNextScript().getNextScript();
    EXPECT_EQ(backslashed.getName(), wxString("tests/smoke/a.vqs"));
    EXPECT_EQ(backslashed.getFileName().GetFullPath(), wx(tmp / "tests" / "smoke" / "a.vqs"));
    VqProjectNode outside = backslashed.getNextScript();
    // The ".." is resolved against the project's folder, so the full path contains none.
    EXPECT_EQ(outside.getFileName().GetFullPath(), wx(tmp.path.parent_path() / "shared" / "x.vqs"));

    ASSERT_TRUE(project.save());
    EXPECT_EQ(readFile(tmp / "golden.vqp"), readFile(fixture("golden.vqp")));
}

struct RefusedCase {
    const char* name;
    const char* content;
};

// Apart from the text that is not XML and the empty file, each case departs from a valid project
// in one point: the root's name, the version, the application or a missing attribute. A newer
// version such as 1.1 is refused as well.
TEST(ProjectFile, OpenRefusesWhatIsNoProject)
{
    const RefusedCase cases[] = {
        {"not_xml.vqp", "this is not <xml"},
        {"other_root.vqp", "<?xml version=\"1.0\"?><Projects App=\"Vanquil\" Version=\"1.0\"/>"},
        {"version.vqp", "<?xml version=\"1.0\"?><Project App=\"Vanquil\" Version=\"1.1\"/>"},
        {"app.vqp", "<?xml version=\"1.0\"?><Project App=\"Other\" Version=\"1.0\"/>"},
        {"no_app.vqp", "<?xml version=\"1.0\"?><Project Version=\"1.0\"/>"},
        {"no_version.vqp", "<?xml version=\"1.0\"?><Project App=\"Vanquil\"/>"},
        {"empty.vqp", ""},
    };
    TempDir tmp;
    for (const RefusedCase& c : cases) {
        std::ofstream(tmp / c.name) << c.content;
        // A fresh project for each case, so that nothing left by an earlier one can hide a
        // failure.
        VqProject project;
        EXPECT_FALSE(project.open(wx(tmp / c.name))) << c.name;
        // A refused file leaves the project empty, with no root element and no part of the file's
        // name taken over.
        EXPECT_EQ(project.rootElement, nullptr) << c.name;
        EXPECT_TRUE(project.dir.empty() && project.name.empty() && project.ext.empty()) << c.name;
    }
    VqProject project;
    EXPECT_FALSE(project.open(wx(fixture("bad_version.vqp"))));
}

// Regression: a FIFO named as the project waited for a writer for ever, and a device read as a
// file that did not exist.
TEST(ProjectFile, OpenSaysWhyAFileOfAnotherKindOrNoProjectIsRefused)
{
    TempDir tmp;
    // Nothing ever opens these for writing, so an open() that simply read them would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((tmp / "fifo.vqp").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
    const UnixSocket socket(tmp / "socket.vqp");
    std::filesystem::create_directory(tmp / "folder.vqp");
    std::filesystem::create_directory(tmp / "folder");
    // Beside a project of its name a FIFO is still the file named; a folder is not, so the FIFO
    // beside it is.
    ASSERT_EQ(mkfifo((tmp / "fifo_beside_project").c_str(), 0600), 0);
    std::ofstream(tmp / "fifo_beside_project.vqp") << emptyProjectXml;
    std::filesystem::create_directory(tmp / "folder_beside_fifo");
    ASSERT_EQ(mkfifo((tmp / "folder_beside_fifo.vqp").c_str(), 0600), 0);
    std::ofstream(tmp / "not_xml.vqp") << "this is not <xml";
    std::ofstream(tmp / "other_root.vqp") << "<?xml version=\"1.0\"?><Projects App=\"Vanquil\" Version=\"1.0\"/>";
    // This text is for things that are neither a regular file nor a folder. The reasons for
    // folders and missing files read like the system's own error messages, and one common text
    // covers whatever is readable but no project.
    const std::string notRegular = "The file is not a regular file.";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(tmp / "fifo.vqp").string(), notRegular},
        {(tmp / "fifo").string(), notRegular},
        {(tmp / "socket.vqp").string(), notRegular},
        {"/dev/zero", notRegular},
        {"/dev/null", notRegular},
        {(tmp / "folder.vqp").string(), "Is a directory"},
        {(tmp / "folder").string(), "Is a directory"},
        {(tmp / "fifo_beside_project").string(), notRegular},
        {(tmp / "folder_beside_fifo").string(), notRegular},
        {(tmp / "missing.vqp").string(), "No such file or directory"},
        {(tmp / "missing").string(), "No such file or directory"},
        {(tmp / "not_xml.vqp").string(), "Invalid or corrupted file"},
        {(tmp / "other_root.vqp").string(), "Invalid or corrupted file"},
    };
    for (const auto& c : cases) {
        VqProject project;
        EXPECT_FALSE(project.open(wxString::FromUTF8(c.path))) << c.path;
        // The reason is compared exactly, because a refusal for the wrong reason would also make
        // open() return false.
        EXPECT_EQ(project.openFailure.utf8_string(), c.reason) << c.path;
        EXPECT_EQ(project.rootElement, nullptr) << c.path;
    }
    std::ofstream(tmp / "good.vqp") << emptyProjectXml;
    VqProject project;
    // A reason left by an earlier attempt must not survive a successful open.
    project.openFailure = "left over";
    ASSERT_TRUE(project.open(wx(tmp / "good.vqp")));
    EXPECT_TRUE(project.openFailure.empty());
}

TEST(ProjectFile, ExtensionIsAddedOnlyWhenMissing)
{
    TempDir tmp;
    std::ofstream(tmp / "demo.vqp") << emptyProjectXml;
    std::ofstream(tmp / "other.txt.vqp") << emptyProjectXml;
    VqProject withoutExtension;
    EXPECT_TRUE(withoutExtension.open(wx(tmp / "demo")));
    EXPECT_EQ(withoutExtension.getFileName(), wx(tmp / "demo.vqp"));
    VqProject withExtension;
    // "other.txt" already has an extension, so it is looked for as it stands and not found,
    // although "other.txt.vqp" exists.
    EXPECT_FALSE(withExtension.open(wx(tmp / "other.txt")));
    VqProject missing;
    EXPECT_FALSE(missing.open(wx(tmp / "nothing")));

    // Regression: a folder of the scripts beside their project, both of one name, was refused.
    std::filesystem::create_directory(tmp / "tests");
    std::ofstream(tmp / "tests.vqp") << emptyProjectXml;
    VqProject besideFolder;
    EXPECT_TRUE(besideFolder.open(wx(tmp / "tests"))) << besideFolder.openFailure;
    EXPECT_EQ(besideFolder.getFileName(), wx(tmp / "tests.vqp"));
}

TEST(ProjectFile, RelativePathOpensAgainstTheWorkingFolder)
{
    TempDir tmp;
    std::ofstream(tmp / "demo.vqp") << emptyProjectXml;
    // The working folder belongs to the whole process, so it has to be put back for the tests that
    // follow.
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path);
    VqProject project;
    // The folder "sub" does not exist, and the system would fail to look up "sub/..". The path has
    // to be tidied as text before the file is opened.
    const bool opened = project.open(L"./sub/../demo.vqp");
    // Restored before any assertion, since a failing ASSERT_TRUE leaves the test at once.
    std::filesystem::current_path(old);
    ASSERT_TRUE(opened);
    // The stored name is absolute, so it still points to the file after the working folder has
    // changed.
    EXPECT_EQ(project.getFileName(), wx(tmp / "demo.vqp"));
}

TEST(ProjectOptions, ReadRulesOfTheStoredTexts)
{
    // Booleans and load types are both compared as int; for a boolean, 1 is true and 0 false.
    struct Case {
        const wchar_t* attribute;
        const wchar_t* text; // nullptr: absent
        int expected;
    };
    // The load type must match a known text exactly, including case, and anything else gives 0.
    // CloseBrowser, WaitForAgent and LaunchBrowser are true unless the text is "0", so "false" and
    // an empty text count as true. AcceptAlways and AllowMulti are false unless it is "1", so
    // "true" and "yes" count as false.
    const Case cases[] = {
        {L"AppLoadType", L"useloader", 1}, {L"AppLoadType", L"standalone", 0}, {L"AppLoadType", L"execcommand", 4},
        {L"AppLoadType", L"remoteloader", 2}, {L"AppLoadType", L"air", 3}, {L"AppLoadType", L"AIR", 0},
        {L"AppLoadType", nullptr, 0},
        {L"CloseBrowser", L"0", 0}, {L"CloseBrowser", L"false", 1}, {L"CloseBrowser", nullptr, 1},
        {L"WaitForAgent", L"0", 0}, {L"WaitForAgent", L"", 1}, {L"LaunchBrowser", L"0", 0},
        {L"LaunchBrowser", nullptr, 1},
        {L"AcceptAlways", L"1", 1}, {L"AcceptAlways", L"true", 0}, {L"AcceptAlways", nullptr, 0},
        {L"AllowMulti", L"1", 1}, {L"AllowMulti", L"yes", 0}, {L"AllowMulti", nullptr, 0},
    };
    for (const Case& c : cases) {
        VqProject project;
        project.create();
        VqProjectOptions* options = project.options();
        // These two are kept under Connection, the others under Launch. Setting one in the wrong
        // group would leave the getter with its default.
        const bool connection = wxString(c.attribute) == L"AcceptAlways" || wxString(c.attribute) == L"AllowMulti";
        // For an absent text nothing is set, and the getter has to supply its default.
        if (c.text)
            options->setProperty(connection ? L"Connection" : L"Launch", c.attribute, c.text);
        int value = -1;
        const wxString attribute = c.attribute;
        if (attribute == L"AppLoadType")
            value = options->appLoadType();
        else if (attribute == L"CloseBrowser")
            value = options->closeBrowser();
        else if (attribute == L"WaitForAgent")
            value = options->waitForAgent();
        else if (attribute == L"LaunchBrowser")
            value = options->launchBrowser();
        else if (attribute == L"AcceptAlways")
            value = options->acceptConnectionAlways();
        else
            value = options->allowMultiConnection();
        EXPECT_EQ(value, c.expected) << attribute << "=" << (c.text ? wxString(c.text) : wxString("(absent)"));
    }
}

TEST(ProjectOptions, SettersWriteTheirTextsAndMarkOnlyChanges)
{
    VqProject project;
    project.create();
    VqProjectOptions* options = project.options();
    // Repeated calls give the same object, so a pointer obtained once sees later changes.
    EXPECT_EQ(options, project.options());
    options->sdkVer(L"4.0");
    EXPECT_TRUE(project.modifiedFlag);
    // Cleared by hand to tell the next call's effect from that of the first. Storing an equal text
    // must leave it false, or the project would count as modified without a change.
    project.modifiedFlag = false;
    options->sdkVer(L"4.0");
    EXPECT_FALSE(project.modifiedFlag);
    options->sdkVer(L"4.1");
    EXPECT_TRUE(project.modifiedFlag);

    // The setters write the texts that the getters recognise: the load type as its word, booleans
    // as "0" or "1".
    options->appLoadType(VqProjectOptions::altExecCommand);
    options->closeBrowser(false);
    options->waitForAgent(true);
    options->acceptConnectionAlways(true);
    EXPECT_EQ(options->getProperty(L"Launch", L"AppLoadType"), wxString("execcommand"));
    EXPECT_EQ(options->getProperty(L"Launch", L"CloseBrowser"), wxString("0"));
    EXPECT_EQ(options->getProperty(L"Launch", L"WaitForAgent"), wxString("1"));
    EXPECT_EQ(options->getProperty(L"Connection", L"AcceptAlways"), wxString("1"));
    // A missing attribute, or a missing group as in the next check, reads as an empty string and
    // is no error.
    EXPECT_EQ(options->getProperty(L"Connection", L"Missing"), wxString());
    EXPECT_EQ(options->getProperty(L"Nowhere", L"sdkVer"), wxString());
}

// A load type without a text could not be stored, so the setter ends the program with the
// assertion's exit status. The check runs in a child process, which keeps the test program alive,
// and the empty pattern accepts any error output.
TEST(ProjectOptionsDeathTest, LoadTypeOutsideTheTableIsAProgramError)
{
    VqProject project;
    project.create();
    VqProjectOptions* options = project.options();
    // 5 lies in the enumeration's range but in no row of the table; a value outside the range, such
    // as 9, would itself be undefined behaviour, which the sanitizer build reports before the assertion.
    EXPECT_EXIT(options->appLoadType(static_cast<VqProjectOptions::AppLoadType>(5)),
                ::testing::ExitedWithCode(Omrel::assertionExitStatus), "");
}

} // namespace
