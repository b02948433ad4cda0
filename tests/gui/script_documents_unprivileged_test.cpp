// Script pages over files the user may not write: these run as nobody in their own test run
// (vqide_tests.unprivileged), and skip as root, whom permission bits do not bind.
#include "ide/vqoptionsdlg.h"
#include "script_documents_fixture.h"

#include <unistd.h>

namespace {

class ScriptDocumentsUnprivileged : public ScriptDocumentsTest {
protected:
    void SetUp() override
    {
        // Checked before the base SetUp: GTEST_SKIP returns from this function, so as root the
        // base fixture's setup never starts and the test body does not run.
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not bind root";
        ScriptDocumentsTest::SetUp();
    }
};

TEST_F(ScriptDocumentsUnprivileged, ASaveIntoAReadOnlyFolderSaysWhyAndThePageStaysModified)
{
    VqScriptView* view = frame->openNewScriptView();
    view->SetText("var a;\n");
    const std::filesystem::path folder = dir.path / "locked";
    std::filesystem::create_directory(folder);
    // These bits replace the whole mode. Execute stays so that current_path can enter the folder;
    // with write gone, creating a.vqs in it fails with "Permission denied".
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The file dialog proposes the current folder.
    std::filesystem::current_path(folder);
    const wxString path = (folder / "a.vqs").string();
    // One answer for each box, in order: the Save As dialog gets the path, then the error message
    // gets its OK.
    DialogAnswers answers({{wxID_OK, path}, {wxID_OK, ""}});
    EXPECT_FALSE(frame->save(view));
    EXPECT_EQ(answers.shown,
              (std::vector<wxString>{"Save As...|new0001.vqs", "Can't save file '" + path + "'\n\nPermission denied"}));
    EXPECT_FALSE(std::filesystem::exists(path.ToStdString()));
    // A failed save must not give the page the chosen path or clear its modified state, or the
    // unsaved text would pass for saved.
    EXPECT_TRUE(view->filePath.empty());
    EXPECT_TRUE(view->GetModify());
    EXPECT_EQ(caption(view), "new0001.vqs*");
}

TEST_F(ScriptDocumentsUnprivileged, AWriteProtectedFileOpensLockedBesideAWritableOne)
{
    const wxString writable = writeFile("writable.vqs", "var open = 1;\n");
    const wxString locked = writeFile("locked.vqs", "// nobody may change this script\nvar fixed = 2;\n");
    // Only after writeFile, which could not fill a file that is already read-only.
    std::filesystem::permissions(locked.ToStdString(), std::filesystem::perms::owner_read);
    VqScriptView* first = open(writable);
    VqScriptView* second = open(locked);
    const auto bitmap = [&](VqScriptView* view) {
        return frame->scriptNotebook->GetPageBitmap(static_cast<size_t>(frame->scriptNotebook->GetPageIndex(view)));
    };
    // A bitmap that is not Ok means the tab has no picture, so just the locked page is marked.
    EXPECT_FALSE(bitmap(first).IsOk());
    EXPECT_TRUE(bitmap(second).IsOk());
    EXPECT_FALSE(first->GetReadOnly());
    EXPECT_TRUE(second->GetReadOnly());
    EXPECT_EQ(captions(), (std::vector<wxString>{"writable.vqs", "locked.vqs"}));
    saveScreenshot(frame, "script_pages_one_read_only");
}

// Applying changed preferences to the editors leaves a write-protected file's editor locked.
TEST_F(ScriptDocumentsUnprivileged, ConfirmedPreferencesKeepAWriteProtectedEditorReadOnly)
{
    const wxString locked = writeFile("locked.vqs", "var fixed;\n");
    std::filesystem::permissions(locked.ToStdString(), std::filesystem::perms::owner_read);
    VqScriptView* view = open(locked);
    // Set up before the command, since a modal dialog would otherwise wait for a user.
    ModalAnswer<VqOptionsDlg> answer([](VqOptionsDlg& d) { d.EndModal(wxID_OK); });
    command(wxID_PREFERENCES);
    // The page was locked from the start, so without this count the next check would pass even if
    // the dialog had never opened.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(view->GetReadOnly());
}

} // namespace
