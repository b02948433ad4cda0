// Renaming in the Project pane: the file decisions with the questions answered by the test, then
// label edits on the tree.
#include "project_view_fixture.h"

#include "ide/vqprojectrename.h"

#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// Answers questions from a list and records them and the errors shown.
struct Dialogue {
    // Without a list, the first question already counts as unexpected, so a default Dialogue also
    // checks that nothing is asked.
    explicit Dialogue(std::vector<bool> answers = {}) : answers(std::move(answers)) {}

    // Used by position: the first question takes answers[0], the second answers[1].
    std::vector<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> errors;

    // The returned function keeps a pointer to this object, so the Dialogue must outlive the call
    // it is passed to and must stay where it is.
    VqAskYesNo ask()
    {
        return [this](const wxString& question) {
            questions.push_back(question.ToStdString(wxConvUTF8));
            // The question is recorded before the check, so its count starts at 1. With one
            // answer, the first question compares 1 < 2 and passes, the second 2 < 2 and fails the
            // test.
            EXPECT_LT(questions.size(), answers.size() + 1) << "unexpected question " << question;
            // The size test comes first and guards the index. A question past the end of the list
            // is answered no, so the call under test still finishes after the failure is noted.
            return questions.size() <= answers.size() && answers[questions.size() - 1];
        };
    }
    VqShowError error()
    {
        return [this](const wxString& message) { errors.push_back(message.ToStdString(wxConvUTF8)); };
    }
};

TEST(RenameFile, DecisionsOnDisk)
{
    // The values are bits: 1 puts the old file on disk, 2 the new one, and both is 1 | 2 = 3. The
    // loop tests them one at a time.
    enum Files { none = 0, oldOnly = 1, both = 3, newOnly = 2 };
    const struct {
        const char* name;
        int files;
        // Given in the order the questions come. In the last case the first no declines the rename
        // in the project and the second declines replacing the target. That ends without an error,
        // while a no with no target in the way goes on to the failing move and its message.
        std::vector<bool> answers;
        bool result;
        int questions;
        bool errorShown;
        const char* oldAfter;  // content, or null for no file
        const char* newAfter;
    } cases[] = {
        {"plain move", oldOnly, {}, true, 0, false, nullptr, "old"},
        {"overwrite refused", both, {false}, false, 1, false, "old", "new"},
        {"overwrite accepted", both, {true}, true, 1, false, nullptr, "old"},
        {"missing, rename in project", none, {true}, true, 1, false, nullptr, nullptr},
        {"missing, no", none, {false}, false, 1, true, nullptr, nullptr},
        {"missing, no, target exists, keep it", newOnly, {false, false}, false, 2, false, nullptr, "new"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case, so that files left by one row cannot decide the next.
        TempDir dir;
        const std::filesystem::path from = dir / "old.vqs";
        const std::filesystem::path to = dir / "new.vqs";
        // The stream is a temporary, closed at the end of its statement, so the content is on disk
        // before renameFile looks at it.
        if (c.files & oldOnly)
            std::ofstream(from) << "old";
        if (c.files & newOnly)
            std::ofstream(to) << "new";
        Dialogue dialogue{c.answers};
        EXPECT_EQ(renameFile(from.string(), to.string(), dialogue.ask(), dialogue.error()), c.result) << c.name;
        EXPECT_EQ(dialogue.questions.size(), size_t(c.questions)) << c.name;
        EXPECT_EQ(dialogue.errors.size(), c.errorShown ? 1u : 0u) << c.name;
        EXPECT_EQ(std::filesystem::exists(from), c.oldAfter != nullptr) << c.name;
        // A null means that no file is expected, so there is content to compare only when the
        // pointer is set.
        if (c.oldAfter) {
            EXPECT_EQ(readFile(from), c.oldAfter) << c.name;
        }
        EXPECT_EQ(std::filesystem::exists(to), c.newAfter != nullptr) << c.name;
        if (c.newAfter) {
            EXPECT_EQ(readFile(to), c.newAfter) << c.name;
        }
    }
}

TEST(RenameFile, QuestionsAndTheSystemsReasonNameThePaths)
{
    TempDir dir;
    const std::string from = (dir / "gone.vqs").string();
    const std::string to = (dir / "x.vqs").string();
    Dialogue dialogue{{false}};
    EXPECT_FALSE(renameFile(from, to, dialogue.ask(), dialogue.error()));
    EXPECT_EQ(dialogue.questions, std::vector<std::string>{"File '" + from + "' not exists. Rename name in project?"});
    ASSERT_EQ(dialogue.errors.size(), 1u);
    // The part after the blank line is the system's own text for a missing file, so this
    // comparison needs system messages in English.
    EXPECT_EQ(dialogue.errors[0], "Can't rename file '" + to + "'\n\nNo such file or directory");

    std::ofstream(dir / "a.vqs") << "a";
    std::ofstream(dir / "b.vqs") << "b";
    Dialogue overwrite{{false}};
    EXPECT_FALSE(renameFile((dir / "a.vqs").string(), (dir / "b.vqs").string(), overwrite.ask(), overwrite.error()));
    // The overwrite question names the target, the file that would be lost, and not the one being
    // moved.
    EXPECT_EQ(overwrite.questions, std::vector<std::string>{"File '" + (dir / "b.vqs").string() +
                                                            "' already exists. Overwrite?"});
}

TEST(RenameProjectFile, StaysInItsFolderWithItsExtension)
{
    TempDir dir;
    const std::string project = (dir / "old.vqp").string();
    std::ofstream(project) << "p";
    Dialogue dialogue;
    // The new name comes without folder or extension. Both are taken from the old path, so
    // "renamed" becomes renamed.vqp beside old.vqp.
    EXPECT_TRUE(renameProjectFile(project, "renamed", dialogue.ask(), dialogue.error()));
    EXPECT_EQ(readFile(dir / "renamed.vqp"), "p");
    EXPECT_FALSE(std::filesystem::exists(project));

    std::ofstream(dir / "taken.vqp") << "t";
    Dialogue refuse{{false}};
    EXPECT_FALSE(renameProjectFile((dir / "renamed.vqp").string(), "taken", refuse.ask(), refuse.error()));
    EXPECT_EQ(refuse.questions, std::vector<std::string>{"Project file '" + (dir / "taken.vqp").string() +
                                                         "' already exists. Overwrite?"});
    EXPECT_EQ(readFile(dir / "taken.vqp"), "t");

    // A folder of that name cannot be replaced, not even by root.
    std::filesystem::create_directory(dir / "folder.vqp");
    // The answer is yes, so the refusal below comes from the failed move itself and not from the
    // question.
    Dialogue failing{{true}};
    EXPECT_FALSE(renameProjectFile((dir / "renamed.vqp").string(), "folder", failing.ask(), failing.error()));
    ASSERT_EQ(failing.errors.size(), 1u);
    // A search from the end limited to position 0 finds the text only at the very start, which
    // makes this a prefix test. The system's reason after it is left open.
    EXPECT_EQ(failing.errors[0].rfind("Can't rename file '" + (dir / "renamed.vqp").string() + "' to '" +
                                          (dir / "folder.vqp").string() + "'\n\n",
                                      0),
              0u);
    EXPECT_TRUE(std::filesystem::exists(dir / "renamed.vqp"));
}

TEST(RenameProjectFile, ANeverSavedProjectOnlyChangesItsName)
{
    Dialogue dialogue;
    // An empty path stands for a project without a file. There is nothing to move, so the missing
    // file raises no question, unlike a missing script.
    EXPECT_TRUE(renameProjectFile(wxString(), "no-such-file-here", dialogue.ask(), dialogue.error()));
    EXPECT_TRUE(dialogue.questions.empty());
}

// A "/" in the name would move the project file into another folder and break every relative script path.
TEST(RenameProjectFile, ANameWithASlashIsRefused)
{
    TempDir dir;
    // With the folder present the move itself could succeed, so the refusal must come from the
    // check of the name.
    std::filesystem::create_directory(dir / "sub");
    const std::string project = (dir / "p.vqp").string();
    std::ofstream(project) << "p";
    Dialogue dialogue;
    EXPECT_FALSE(renameProjectFile(project, "sub/p", dialogue.ask(), dialogue.error()));
    EXPECT_EQ(dialogue.errors, std::vector<std::string>{"Project name 'sub/p' must not contain '/'."});
    EXPECT_TRUE(std::filesystem::exists(project));
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "p.vqp"));
}

// One call of the script callback, with the full paths before and after. The defaulted comparison
// lets a test compare whole lists of calls.
struct Renamed {
    std::string from;
    std::string to;
    bool operator==(const Renamed&) const = default;
};

class ProjectRenameTest : public ProjectViewTest {
protected:
    void SetUp() override
    {
        // The base creates the tree, so it must run before the callbacks can be set on it.
        ProjectViewTest::SetUp();
        current = this;
        // The callbacks capture nothing and reach the running test through the static pointer,
        // which therefore has to be set first.
        tree->scriptRenameCallBack = [](wxObject*, const wxString& from, const wxString& to) {
            current->scripts.push_back({from.ToStdString(wxConvUTF8), to.ToStdString(wxConvUTF8)});
        };
        tree->projectRenameCallBack = [](wxObject*, const wxString& previous) {
            current->projects.push_back(previous.ToStdString(wxConvUTF8));
        };
    }

    // Ends an edit of the item with the label; true when the edit was accepted.
    bool endEdit(const std::vector<std::string>& labels, const wxString& label)
    {
        // The event is sent straight to the handlers, without opening an editor. The handlers run
        // before ProcessEvent returns, and a veto by them shows in IsAllowed. The item's text on
        // screen is not changed by this, so later lookups still use the old label.
        wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, tree, item(labels));
        event.SetLabel(label);
        tree->GetEventHandler()->ProcessEvent(event);
        return event.IsAllowed();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    static inline ProjectRenameTest* current = nullptr;
    std::vector<Renamed> scripts;
    std::vector<std::string> projects;
};

TEST_F(ProjectRenameTest, AGroupOntoASiblingDifferingInCaseIsADuplicate)
{
    showProject();
    // "orders" collides with the sibling "Orders", so names are compared without regard to case.
    // The macro also fails the test if the expected message box does not appear.
    wxTEST_DIALOG(EXPECT_FALSE(endEdit({"Login"}, "orders")),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("duplicate name"));
    EXPECT_EQ(node({"Login"}).getLabelProperty(), "Login");
    EXPECT_TRUE(endEdit({"Login"}, "Sign in"));
    // The node already has the new label, but its item is still found under "Login" because the
    // tree has not been redrawn.
    EXPECT_EQ(node({"Login"}).getLabelProperty(), "Sign in");
    EXPECT_TRUE(project.modifiedFlag);
    wxTEST_DIALOG(EXPECT_FALSE(endEdit({"Login"}, "")), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("empty"));
}

TEST_F(ProjectRenameTest, AScriptIntoASubfolderMovesItsFile)
{
    showProject();
    std::filesystem::create_directory(dir / "sub");
    std::ofstream(dir / "login.vqs") << "go();";
    EXPECT_TRUE(endEdit({"Login", "login.vqs"}, "sub/in.vqs"));
    EXPECT_EQ(readFile(dir / "sub" / "in.vqs"), "go();");
    EXPECT_FALSE(std::filesystem::exists(dir / "login.vqs"));
    // The node keeps the path relative to the project's folder, while the callback below receives
    // full paths.
    EXPECT_EQ(node({"Login", "login.vqs"}).getName(), "sub/in.vqs");
    EXPECT_EQ(scripts, (std::vector<Renamed>{{path("login.vqs"), path("sub/in.vqs")}}));
}

TEST_F(ProjectRenameTest, AScriptOntoAnExistingFileAnsweredNoKeepsEverything)
{
    showProject();
    std::ofstream(dir / "login.vqs") << "a";
    std::ofstream(dir / "other.vqs") << "b";
    wxTEST_DIALOG(EXPECT_FALSE(endEdit({"Login", "login.vqs"}, "other.vqs")), wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(readFile(dir / "login.vqs"), "a");
    EXPECT_EQ(readFile(dir / "other.vqs"), "b");
    EXPECT_EQ(node({"Login", "login.vqs"}).getName(), "login.vqs");
    // A refused edit must not reach the callback, or its receiver would follow a move that never
    // took place.
    EXPECT_TRUE(scripts.empty());
}

TEST_F(ProjectRenameTest, AMissingScriptIsRenamedInTheProjectOnlyOnYes)
{
    showProject();
    // The fixture writes no script files, so login.vqs is missing on disk. Two boxes are expected
    // in this order: the question, answered no, then the error from the move that is tried anyway.
    wxTEST_DIALOG(EXPECT_FALSE(endEdit({"Login", "login.vqs"}, "a.vqs")), wxExpectModal<wxMessageDialog>(wxNO),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the system's reason"));
    EXPECT_EQ(node({"Login", "login.vqs"}).getName(), "login.vqs");
    wxTEST_DIALOG(EXPECT_TRUE(endEdit({"Login", "login.vqs"}, "a.vqs")), wxExpectModal<wxMessageDialog>(wxYES));
    EXPECT_EQ(node({"Login", "login.vqs"}).getName(), "a.vqs");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.vqs"));
}

TEST_F(ProjectRenameTest, TheRootOfASavedProjectRenamesItsFileBesideIt)
{
    showProject();
    // The empty path is the root. Its label has no extension, yet the file becomes renamed.vqp.
    EXPECT_TRUE(endEdit({}, "renamed"));
    EXPECT_TRUE(std::filesystem::exists(dir / "renamed.vqp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "fixture.vqp"));
    EXPECT_EQ(project.name, "renamed");
    EXPECT_TRUE(project.modifiedFlag);
    // The callback is given the full path from before the rename; the new name is read from the
    // project.
    EXPECT_EQ(projects, std::vector<std::string>{path("fixture.vqp")});
    // The item's text is taken from the project again here, since the event alone left it
    // unchanged.
    tree->reDraw();
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "renamed");
}

TEST_F(ProjectRenameTest, ARootLabelWithASlashIsRefusedAndTheFileStays)
{
    showProject();
    std::filesystem::create_directory(dir / "sub");
    wxTEST_DIALOG(EXPECT_FALSE(endEdit({}, "sub/moved")), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_TRUE(std::filesystem::exists(dir / "fixture.vqp"));
    EXPECT_EQ(project.name, "fixture");
    // Neither the name nor the callback may run ahead of the file: after a refusal all three stay
    // as they were.
    EXPECT_TRUE(projects.empty());
}

TEST_F(ProjectRenameTest, ALockedTreeStartsNoEdit)
{
    showProject();
    tree->readOnly = true;
    wxTreeEvent begin(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, item({"Login"}));
    tree->GetEventHandler()->ProcessEvent(begin);
    EXPECT_FALSE(begin.IsAllowed());
    tree->readOnly = false;
    // A new event is needed, because the first one keeps its veto.
    wxTreeEvent unlocked(wxEVT_TREE_BEGIN_LABEL_EDIT, tree, tree->GetRootItem());
    tree->GetEventHandler()->ProcessEvent(unlocked);
    EXPECT_TRUE(unlocked.IsAllowed());
}

} // namespace
