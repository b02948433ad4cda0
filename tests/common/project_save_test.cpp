// Saving: save as, failures that must leave files intact, and the file's state on disk.
#include "project_test_util.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A saved project p/a.vqp holding the script s/x.vqs.
struct SavedProject {
    // The folder p must exist before the save, while p/s and the script are never made on disk: a
    // project only refers to its scripts. Tests that count the entries of p rely on that.
    explicit SavedProject(const TempDir& tmp)
    {
        fs::create_directories(tmp / "p");
        project.create();
        project.getRootNode().addGroup(L"G").addScript(wxFileName(wx(tmp / "p" / "s" / "x.vqs")));
        EXPECT_TRUE(project.save(wx(tmp / "p" / "a.vqp")));
        // Fetched after the save, when the path given as absolute has become relative to the
        // project's folder. The handle stays in use over later saves to see how they change the
        // name.
        script = project.getRootNode().getNextScript();
    }
    VqProject project;
    VqProjectNode script;
};

TEST(ProjectSave, SaveAsRewritesScriptPathsRelativeToTheNewFolder)
{
    TempDir tmp;
    SavedProject saved(tmp);
    EXPECT_EQ(saved.script.getName(), wxString("s/x.vqs"));
    fs::create_directories(tmp / "q");
    // The name comes without an extension, and the save adds .vqp to it.
    ASSERT_TRUE(saved.project.save(wx(tmp / "q" / "b")));
    EXPECT_EQ(saved.project.getFileName(), wx(tmp / "q" / "b.vqp"));
    EXPECT_EQ(saved.script.getName(), wxString("../p/s/x.vqs"));
    // Only the written form of the path changes. From q, the script in p/s is reached by
    // ../p/s/x.vqs, and the full path resolves to the same place as before.
    EXPECT_EQ(saved.script.getFileName().GetFullPath(), wx(tmp / "p" / "s" / "x.vqs"));
    EXPECT_NE(readFile(tmp / "q" / "b.vqp").find("File=\"../p/s/x.vqs\""), std::string::npos);
    EXPECT_FALSE(saved.project.modifiedFlag);
}

TEST(ProjectSave, FailedSaveAsKeepsTheOldFileNameAndPaths)
{
    TempDir tmp;
    SavedProject saved(tmp);
    const std::string before = readFile(tmp / "p" / "a.vqp");
    // Save as has to work out new relative paths and a new folder for the file it writes. When the
    // folder is missing, none of that may stick in the project.
    EXPECT_FALSE(saved.project.save(wx(tmp / "missing-folder" / "b.vqp")));
    // The cause of a failed save is told through errno, so it is checked before other calls can
    // overwrite it.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(saved.script.getName(), wxString("s/x.vqs"));
    EXPECT_EQ(saved.project.dir, wx(tmp / "p"));
    EXPECT_EQ(saved.project.getFileName(), wx(tmp / "p" / "a.vqp"));
    // The next save goes where the project came from, not to a file nobody chose.
    ASSERT_TRUE(saved.project.save());
    EXPECT_EQ(readFile(tmp / "p" / "a.vqp"), before);
    EXPECT_FALSE(fs::exists(tmp / "p" / "b.vqp"));
}

TEST(ProjectSave, KeepsPermissionsAndLeavesNoTemporaryFile)
{
    TempDir tmp;
    SavedProject saved(tmp);
    const fs::path file = tmp / "p" / "a.vqp";
    // Under the common umask 022 a new file would get 0644, so 0640 shows that the mode was kept
    // and not just given afresh.
    chmod(file.c_str(), 0640);
    saved.project.getRootNode().addGroup(L"More");
    ASSERT_TRUE(saved.project.save());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions with the setuid,
    // setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(readFile(file).find("More"), std::string::npos);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp / "p"))
        ++entries;
    // The project file alone: a temporary file left beside it would make two.
    EXPECT_EQ(entries, 1);
}

TEST(ProjectSave, SymbolicLinkIsSavedThroughToItsTarget)
{
    TempDir tmp;
    fs::create_directories(tmp / "real");
    fs::create_directories(tmp / "links");
    VqProject original;
    original.create();
    ASSERT_TRUE(original.save(wx(tmp / "real" / "target.vqp")));
    // The target is relative to the link's own folder, so a save that resolved it against the
    // working directory would miss the file.
    fs::create_symlink("../real/target.vqp", tmp / "links" / "link.vqp");

    VqProject project;
    ASSERT_TRUE(project.open(wx(tmp / "links" / "link.vqp")));
    project.getRootNode().addGroup(L"ThroughLink");
    ASSERT_TRUE(project.save());
    // Replacing the link by a regular file would also make the new content readable under its
    // name, so both the link and its target are checked.
    EXPECT_TRUE(fs::is_symlink(tmp / "links" / "link.vqp"));
    EXPECT_NE(readFile(tmp / "real" / "target.vqp").find("ThroughLink"), std::string::npos);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp / "links"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// Root ignores permission bits, so these run in a child without root's privileges.
TEST(ProjectSave, ReadOnlyProjectFileFailsAndStaysIntact)
{
    TempDir tmp;
    // The child may write in this folder and could therefore replace the file by renaming another
    // over it. The save must respect the read-only bits of the file itself.
    openToEveryone(tmp.path);
    VqProject project;
    project.create();
    project.getRootNode().addGroup(L"Original");
    ASSERT_TRUE(project.save(wx(tmp / "ro.vqp")));
    chmod((tmp / "ro.vqp").c_str(), 0444);
    const std::string before = readFile(tmp / "ro.vqp");
    // The child is a forked copy, so a failed expectation in it would not reach this process. Its
    // exit status tells instead which step went wrong, with 0 for success.
    const int status = runUnprivileged([&] {
        VqProject other;
        if (!other.open(wx(tmp / "ro.vqp")))
            return 10;
        other.getRootNode().addGroup(L"Changed");
        if (other.save())
            return 11;
        if (errno != EACCES)
            return 12;
        // A failed save leaves the project marked as modified, so the change still counts as
        // unsaved.
        if (!other.modifiedFlag)
            return 13;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(tmp / "ro.vqp"), before);
    struct stat info {};
    stat((tmp / "ro.vqp").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.path))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(ProjectSave, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    TempDir tmp;
    fs::create_directories(tmp / "locked");
    VqProject project;
    project.create();
    ASSERT_TRUE(project.save(wx(tmp / "locked" / "w.vqp")));
    chmod((tmp / "locked" / "w.vqp").c_str(), 0666);
    // Locked only after the save above, which has to create the file. With 0555 the child cannot
    // create a temporary file here, and writing into the existing one is the way left.
    chmod((tmp / "locked").c_str(), 0555);
    openToEveryone(tmp.path);
    const int status = runUnprivileged([&] {
        VqProject other;
        if (!other.open(wx(tmp / "locked" / "w.vqp")))
            return 10;
        other.getRootNode().addGroup(L"InPlace");
        return other.save() ? 0 : 11;
    });
    // Made writable again before the checks, so that the file can be deleted afterwards also when
    // the tests do not run as root.
    chmod((tmp / "locked").c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_NE(readFile(tmp / "locked" / "w.vqp").find("InPlace"), std::string::npos);
}

// The reader takes these characters in names of an ISO-8859-1 file, but not in the UTF-8 of a saved one.
TEST(ProjectSave, Latin1NameThatUtf8CannotHoldIsNotSavedOverTheFile)
{
    // Three element names and one attribute name, each holding a single byte above 0x7f that is a
    // letter in ISO-8859-1.
    for (const char* name : {"<X\xaa/>", "<X\xb5/>", "<X\xba/>", "<X a\xaa=\"1\"/>"}) {
        SCOPED_TRACE(name);
        TempDir tmp;
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                             "<Project App=\"Vanquil\" Version=\"1.0\">") + name + "</Project>\n";
        std::ofstream(tmp / "l.vqp", std::ios::binary) << text;
        VqProject project;
        ASSERT_TRUE(project.open(wx(tmp / "l.vqp")));
        project.getRootNode().addGroup(L"G");
        // The save has to notice the name before it touches the file: the text on disk stays byte
        // for byte the same and the change stays pending.
        EXPECT_FALSE(project.save());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_TRUE(project.modifiedFlag);
        EXPECT_EQ(readFile(tmp / "l.vqp"), text);
        // A new name does not help, as the content is what cannot be written, and no partial copy
        // may remain.
        EXPECT_FALSE(project.save(wx(tmp / "copy.vqp")));
        EXPECT_FALSE(fs::exists(tmp / "copy.vqp"));
    }
}

TEST(ProjectSave, ProjectWithoutFileNameCannotBeSavedInPlace)
{
    VqProject project;
    project.create();
    EXPECT_FALSE(project.save());
    EXPECT_TRUE(project.newFlag);
}

TEST(ProjectChange, EachChangeIsReportedOnce)
{
    TempDir tmp;
    SavedProject saved(tmp);
    // Starts as true, so that false afterwards proves that the call set it.
    bool writableOnly = true;
    EXPECT_FALSE(saved.project.isFileChangedOnDisk(writableOnly));
    EXPECT_FALSE(writableOnly);

    VqProject other;
    ASSERT_TRUE(other.open(wx(tmp / "p" / "a.vqp")));
    other.getRootNode().addGroup(L"Outside");
    // Saved through a second project object, so the first one can learn of it only from the disk.
    // It reports the change once and takes the new state as known, and the next call answers
    // false.
    ASSERT_TRUE(other.save());
    EXPECT_TRUE(saved.project.isFileChangedOnDisk(writableOnly));
    EXPECT_FALSE(writableOnly);
    EXPECT_FALSE(saved.project.isFileChangedOnDisk(writableOnly));

    // A file that has gone is not reported as changed.
    fs::remove(tmp / "p" / "a.vqp");
    EXPECT_FALSE(saved.project.isFileChangedOnDisk(writableOnly));

    VqProject unsaved;
    unsaved.create();
    // Without a file there is nothing to compare, and the argument keeps the value it came with.
    writableOnly = true;
    EXPECT_FALSE(unsaved.isFileChangedOnDisk(writableOnly));
    EXPECT_TRUE(writableOnly);
}

TEST(ProjectChange, PermissionChangeAloneIsWritableOnly)
{
    TempDir tmp;
    openToEveryone(tmp.path);
    const fs::path file = tmp / "perm.vqp";
    // Run without root's privileges, as root could write the file whatever its mode and writable
    // would not follow the chmod.
    const int status = runUnprivileged([&] {
        VqProject project;
        project.create();
        if (!project.save(wx(file)) || !project.writable)
            return 10;
        chmod(file.c_str(), 0444);
        bool writableOnly = false;
        if (!project.isFileChangedOnDisk(writableOnly) || !writableOnly || project.writable)
            return 11;
        // The second look finds nothing new and must also reset writableOnly, which the look
        // before had set to true.
        if (project.isFileChangedOnDisk(writableOnly) || writableOnly)
            return 12;
        chmod(file.c_str(), 0644);
        if (!project.isFileChangedOnDisk(writableOnly) || !writableOnly || !project.writable)
            return 13;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
