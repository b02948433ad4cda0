// The Project pane tree's commands: adding, removing, moving, dragging, enabling, keys and menus.
#include "project_view_fixture.h"

#include "ide/vqmainview.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

namespace {

// Answers a message box and keeps its text, for the test to read.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    // The hook keeps only the pointer, so the caller's string must outlive the dialog. Tests pass
    // the same string to several hooks in turn, and each message replaces the one before.
    AnswerMessage(wxString* text, int answer) : text(text), answer(answer) {}

protected:
    // The returned id becomes the result of the dialog's ShowModal(), so the code that asked
    // carries on as if a user had pressed that button, and no window appears.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *text = dialog->GetMessage();
        return answer;
    }

private:
    wxString* text;
    int answer;
};

// One call of the tree's viewScriptCallBack. The defaulted comparison lets a test compare the
// whole list at once, so a missing, extra or reordered call fails it.
struct Opened {
    std::string path;
    int line;
    bool reload;
    bool operator==(const Opened&) const = default;
};

class ProjectCommandsTest : public ProjectViewTest {
protected:
    // The base SetUp runs first because the callback is set on the tree, which has to exist by
    // then.
    void SetUp() override
    {
        ProjectViewTest::SetUp();
        current = this;
        // The lambda captures nothing and finds the running test through the static pointer. The
        // path is stored as UTF-8, and the three values are kept just as the tree passed them.
        tree->viewScriptCallBack = [](wxObject*, const wxString& path, int line, bool reload) {
            current->opened.push_back({path.ToStdString(wxConvUTF8), line, reload});
        };
    }

    // Sends the menu event straight to the tree's handlers, and they have run when this returns.
    // It does not look at enabled() first, so a test can also send a command whose menu entry
    // would be greyed and check that the handler itself refuses.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    }
    // Asks the tree what the toolkit asks before it draws a menu entry. A new update event starts
    // out disabled, so true means that a handler switched it on for the current selection.
    bool enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    }
    // The labels lead from the root down to the item. An empty list selects the root itself.
    void select(const std::vector<std::string>& labels) { tree->SelectItem(item(labels)); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Separators become "-" so that the grouping is compared too. GetItemLabel keeps the
    // ampersands of the mnemonics, which is why the expected menus spell them out.
    std::vector<std::string> labels(const wxMenu& menu) const
    {
        std::vector<std::string> out;
        for (const wxMenuItem* entry : menu.GetMenuItems())
            out.push_back(entry->IsSeparator() ? "-" : entry->GetItemLabel().ToStdString());
        return out;
    }

    // Static so that the captureless callback can reach it. Each SetUp points it at its own test,
    // which works because the tests of one process run one after another.
    static inline ProjectCommandsTest* current = nullptr;
    std::vector<Opened> opened;
};

TEST(ProjectGroupName, TheFirstFreeNumberWithLabelsComparedWithoutCase)
{
    // The last case fills a gap instead of counting on from the highest number: "GROUP 1" takes 1
    // whatever its case, 2 is free, so the answer is "Group 2" although "Group 3" exists.
    const struct {
        std::vector<wxString> existing;
        wxString chosen;
    } cases[] = {
        {{}, "Group 1"},
        {{"Group 1", "group 2"}, "Group 3"},
        {{"Group 2"}, "Group 1"},
        {{"GROUP 1", "Group 3"}, "Group 2"},
    };
    for (const auto& c : cases) {
        // Each case gets its own project, or the groups of one case would take numbers from the
        // next.
        VqProject project;
        ASSERT_TRUE(project.create());
        // A null node is how addGroup reports a refusal. Stopping here keeps a failed setup from
        // looking like a wrong name.
        for (const wxString& label : c.existing)
            ASSERT_FALSE(project.getRootNode().addGroup(label).isNull());
        EXPECT_EQ(newGroupName(project.getRootNode()), c.chosen);
    }
}

TEST(ProjectRemoveQuestion, NamesTheGroupItsContentsOrTheScript)
{
    VqProject project;
    ASSERT_TRUE(project.create());
    VqProjectNode root = project.getRootNode();
    VqProjectNode empty = root.addGroup("Empty");
    VqProjectNode full = root.addGroup("Full");
    // This script is what makes "Full" differ from "Empty": the question mentions the contents
    // only for a group that has some.
    const VqProjectNode script = full.addScript(wxFileName("/p/a.vqs"));
    EXPECT_EQ(removeQuestion(empty), "Folder Empty will be removed. Are You sure?");
    EXPECT_EQ(removeQuestion(full), "Folder Full and all it's contents will be removed. Are You sure?");
    EXPECT_EQ(removeQuestion(script), "Script " + script.getName() + " will be removed from project. Are You sure?");
}

TEST_F(ProjectCommandsTest, AddGroupAppendsTheNextFreeGroupSelectedAndClosed)
{
    showProject();
    select({"Orders"});
    // Cleared so that the flag checked at the end can only have been set by the command.
    project.modifiedFlag = false;
    command(ID_ADD_GROUP);
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Group 1");
    EXPECT_EQ(tree->GetItemParent(tree->GetSelection()), item({"Orders"}));
    EXPECT_EQ(icon({"Orders", "Group 1"}), 7);
    // The new item must lead to the very node that the project holds under Orders, not to one that
    // merely has the same label.
    EXPECT_EQ(node({"Orders", "Group 1"}), project.getRootNode().findSubNode("Orders").findSubNode("Group 1"));
    EXPECT_TRUE(project.modifiedFlag);
}

// The project refuses once Group 1 to Group 999 exist: no item may be left without its node.
TEST_F(ProjectCommandsTest, AddGroupAddsNoItemWhenTheProjectRefusesTheGroup)
{
    showProject();
    VqProjectNode login = node({"Login"});
    for (int n = 1; n <= 999; ++n)
        ASSERT_FALSE(login.addGroup(wxString::Format("Group %d", n)).isNull());
    // The groups were added to the project behind the tree's back, so the items are rebuilt before
    // they are counted. Login then has its 2 scripts and 999 groups, 1001 children in all.
    tree->reDraw();
    select({"Login"});
    const size_t items = tree->GetChildrenCount(item({"Login"}), false);
    command(ID_ADD_GROUP);
    EXPECT_EQ(tree->GetChildrenCount(item({"Login"}), false), items);
    // A refused group leaves the selection on the parent.
    EXPECT_EQ(tree->GetSelection(), item({"Login"}));
}

// The native file chooser cannot be answered unshown: the tests give the chosen path to the step after it.
TEST_F(ProjectCommandsTest, AddNewScriptCancelledAddsNothing)
{
    showProject();
    select({"Login"});
    wxTEST_DIALOG(command(ID_ADD_NEW_SCRIPT), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(tree->GetChildrenCount(item({"Login"}), false), 2u);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ProjectCommandsTest, AddNewScriptCompletesTheExtensionCreatesTheFileAndOpensIt)
{
    showProject();
    // "signup" has no extension and gets .vqs, in the item's label as well as on disk. The file is
    // created empty and then opened with reload set, unlike an existing script, which is opened
    // without it.
    tree->addNewScriptFile(item({"Login"}), path("signup"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "signup.vqs");
    EXPECT_TRUE(std::filesystem::exists(dir / "signup.vqs"));
    EXPECT_EQ(std::filesystem::file_size(dir / "signup.vqs"), 0u);
    EXPECT_EQ(opened, (std::vector<Opened>{{path("signup.vqs"), -1, true}}));

    // A name that already has an extension is kept as typed: no .vqs is added to notes.txt.
    tree->addNewScriptFile(item({"Login"}), path("notes.txt"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "notes.txt");
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
}

// The dialog asked about "login" only: the completed login.vqs must not be emptied unasked.
TEST_F(ProjectCommandsTest, AddNewScriptAsksBeforeEmptyingAnExistingFileOfTheCompletedName)
{
    showProject();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command looks for the file.
    std::ofstream(dir / "login.vqs") << "keep();\n";
    wxString question;
    // After No the file keeps its text, the group gets no item and nothing is opened, so the
    // question has to come before any of these steps.
    wxTEST_DIALOG(tree->addNewScriptFile(item({"Orders"}), path("login")), AnswerMessage(&question, wxID_NO));
    EXPECT_EQ(question, "File '" + path("login.vqs") + "' already exists. Overwrite?");
    EXPECT_EQ(readFile(dir / "login.vqs"), "keep();\n");
    EXPECT_FALSE(item({"Orders", "login.vqs"}).IsOk());
    EXPECT_TRUE(opened.empty());

    // The same call answered with Yes shows that the earlier refusal left nothing behind that
    // blocks a second try. The file is now emptied and the script joins Orders.
    wxTEST_DIALOG(tree->addNewScriptFile(item({"Orders"}), path("login")), AnswerMessage(&question, wxID_YES));
    EXPECT_TRUE(item({"Orders", "login.vqs"}).IsOk());
    EXPECT_EQ(readFile(dir / "login.vqs"), "");
}

TEST_F(ProjectCommandsTest, AddNewScriptAlreadyInTheGroupIsRefusedAsDuplicate)
{
    showProject();
    wxString message;
    // Login already lists logout.vqs, but the folder has no such file, so no overwrite question
    // comes first. The refusal must also come before the file is created, or an unlisted empty
    // logout.vqs would stay behind.
    wxTEST_DIALOG(tree->addNewScriptFile(item({"Login"}), path("logout.vqs")), AnswerMessage(&message, wxID_OK));
    EXPECT_EQ(message, "Duplicate script or group name are not allowed.");
    EXPECT_EQ(tree->GetChildrenCount(item({"Login"}), false), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "logout.vqs"));
}

TEST_F(ProjectCommandsTest, ExistingScriptsSkipADuplicateSilentlyAmongSeveralAndReportItAlone)
{
    showProject();
    // The duplicate stands in the middle on purpose: a.vqs shows what is added before it, and
    // b.vqs shows that the loop goes on after it.
    wxArrayString three;
    for (const char* name : {"a.vqs", "login.vqs", "b.vqs"})
        three.Add(path(name));
    tree->addExistingScripts(item({"Login"}), three);
    // New scripts go to the end of the group in the order given, behind login.vqs and logout.vqs,
    // and the other groups keep their places.
    EXPECT_EQ(outline(), (std::vector<std::string>{"fixture", "  Login", "    login.vqs", "    logout.vqs", "    a.vqs",
                                                   "    b.vqs", "  Orders", "    Nested", "      deep.vqs",
                                                   "    orders.vqs", "  Empty", "  top.vqs"}));
    // With several scripts added, the last one ends up selected.
    EXPECT_EQ(tree->GetSelection(), item({"Login", "b.vqs"}));
    EXPECT_EQ(opened, (std::vector<Opened>{{path("a.vqs"), -1, false}, {path("b.vqs"), -1, false}}));

    wxString message;
    // a.vqs joined the group a moment ago, so it is now the duplicate. As the only path given it
    // must be reported, because otherwise the user would see nothing happen at all.
    wxTEST_DIALOG(tree->addExistingScripts(item({"Login"}), wxArrayString(1, path("a.vqs"))),
                  AnswerMessage(&message, wxID_OK));
    EXPECT_EQ(message, "Duplicate script or group name are not allowed.");
    EXPECT_EQ(tree->GetChildrenCount(item({"Login"}), false), 4u);
}

TEST_F(ProjectCommandsTest, RemoveAsksAndOnlyYesRemovesNodeItemAndMarks)
{
    showProject();
    tree->Expand(item({"Orders"}));
    tree->Expand(item({"Orders", "Nested"}));
    // Marks Nested as disabled and passes the change on to its parents, directly on the filter.
    // Removing the group later has to clear these marks, or the filter would go on holding nodes
    // that the project no longer has.
    tree->filter.disableRecusive(node({"Orders", "Nested"}));
    tree->filter.markParent(node({"Orders", "Nested"}), false);
    select({"Orders", "Nested"});
    wxString question;
    // The first answer is No, which must leave the item in place.
    wxTEST_DIALOG(command(VqProjectTreeView::ID_REMOVE),
                  AnswerMessage(&question, wxID_NO));
    EXPECT_EQ(question, "Folder Nested and all it's contents will be removed. Are You sure?");
    EXPECT_TRUE(item({"Orders", "Nested"}).IsOk());

    // wxID_CLEAR leads to the same removal as ID_REMOVE, with the same question.
    wxTEST_DIALOG(command(wxID_CLEAR), AnswerMessage(&question, wxID_YES));
    EXPECT_FALSE(item({"Orders", "Nested"}).IsOk());
    EXPECT_TRUE(project.getRootNode().findSubNode("Orders").findSubNode("Nested").isNull());
    // Neither the removed group nor its parent may stay marked: with Nested gone, nothing under
    // Orders is disabled.
    EXPECT_EQ(tree->filter.disabledNodes.size(), 0);
    EXPECT_EQ(icon({"Orders"}), 8) << "Orders holds only enabled scripts now";
    EXPECT_TRUE(std::filesystem::exists(dir / "fixture.vqp"));

    // The last child of an expanded group: the group closes its icon at once.
    select({"Orders", "orders.vqs"});
    wxTEST_DIALOG(command(VqProjectTreeView::ID_REMOVE), AnswerMessage(&question, wxID_YES));
    EXPECT_EQ(question, "Script orders.vqs will be removed from project. Are You sure?");
    EXPECT_EQ(icon({"Orders"}), 7);
    // The tree's own record of open groups must forget Orders as well, not just its icon.
    EXPECT_FALSE(tree->expandedGroups.contains(node({"Orders"})));

    select({});
    EXPECT_FALSE(enabled(VqProjectTreeView::ID_REMOVE)) << "never the root";
}

// Many scripts, so that the tree scrolls: moving rebuilds every item and must keep what the user sees.
TEST_F(ProjectCommandsTest, MoveUpAndDownKeepExpansionSelectionAndScroll)
{
    // One group holds s0.vqs to s59.vqs and a second group follows it, so there is both a long
    // list to scroll and a last top-level item.
    std::string text = "<Project App=\"Vanquil\" Version=\"1.0\"><Scripts><Group Label=\"Long\"><Scripts>";
    for (int i = 0; i < 60; ++i)
        text += "<Script File=\"s" + std::to_string(i) + ".vqs\"/>";
    text += "</Scripts></Group><Group Label=\"Other\"><Scripts><Script File=\"o.vqs\"/></Scripts></Group>"
            "</Scripts></Project>";
    showProject(text);
    tree->Expand(item({"Long"}));
    tree->Expand(item({"Other"}));
    // The pending events run before the selection so that the scrolling has settled. The first
    // visible item is read only after select(), since selecting an item may scroll too.
    tree->ScrollTo(item({"Long", "s30.vqs"}));
    runPendingEvents();
    select({"Long", "s35.vqs"});
    const wxString firstVisible = tree->GetItemText(tree->GetFirstVisibleItem());
    // With the root still at the top, the later comparison would hold even if a rebuild lost the
    // scroll position.
    ASSERT_NE(firstVisible, "fixture") << "the tree must have scrolled";

    // One step up swaps s35 with s34, giving s33, s35, s34. Items are looked up by label again
    // after each command because the rebuild makes the old item ids useless.
    command(VqProjectTreeView::ID_MOVE_UP);
    EXPECT_EQ(tree->GetItemText(tree->GetPrevSibling(item({"Long", "s35.vqs"}))), "s33.vqs");
    EXPECT_EQ(tree->GetItemText(tree->GetNextSibling(item({"Long", "s35.vqs"}))), "s34.vqs");
    EXPECT_EQ(tree->GetSelection(), item({"Long", "s35.vqs"}));
    EXPECT_TRUE(tree->IsExpanded(item({"Long"})));
    EXPECT_TRUE(tree->IsExpanded(item({"Other"})));
    EXPECT_EQ(tree->GetItemText(tree->GetFirstVisibleItem()), firstVisible);

    // The first step down undoes the move up, and the second passes s36, giving s34, s36, s35.
    command(VqProjectTreeView::ID_MOVE_DOWN);
    command(VqProjectTreeView::ID_MOVE_DOWN);
    EXPECT_EQ(tree->GetItemText(tree->GetPrevSibling(item({"Long", "s35.vqs"}))), "s36.vqs");
    EXPECT_EQ(tree->GetSelection(), item({"Long", "s35.vqs"}));

    select({"Long", "s0.vqs"});
    EXPECT_FALSE(enabled(VqProjectTreeView::ID_MOVE_UP));
    // Sent although the entry is disabled: the handler must leave the first child where it is.
    command(VqProjectTreeView::ID_MOVE_UP);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(item({"Long"}), cookie)), "s0.vqs");
    // Other is the last child of the root, so it cannot move down.
    select({"Other"});
    EXPECT_FALSE(enabled(VqProjectTreeView::ID_MOVE_DOWN));
}

// Drops through posted drag events: the model decides; a refused drop changes nothing.
TEST_F(ProjectCommandsTest, DropsMoveWhatTheProjectAllows)
{
    // A drop on a script goes into that script's group, a drop on a group goes into it, and the
    // empty path is the root. Refused are the group the script is already in, the dragged group
    // itself, and anything inside the dragged group, which would cut it off from the project.
    const struct {
        std::vector<std::string> dragged;
        std::vector<std::string> target;
        std::vector<std::string> movedTo;  // empty: nothing moves
    } cases[] = {
        {{"Login", "logout.vqs"}, {"Orders", "orders.vqs"}, {"Orders", "logout.vqs"}},
        {{"top.vqs"}, {"Orders", "Nested"}, {"Orders", "Nested", "top.vqs"}},
        {{"Login", "login.vqs"}, {}, {"login.vqs"}},
        {{"Login", "login.vqs"}, {"Login"}, {}},
        {{"Orders"}, {"Orders", "Nested"}, {}},
        {{"Orders"}, {"Orders", "Nested", "deep.vqs"}, {}},
        {{"Orders"}, {"Orders"}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh project, because the paths of later cases assume that
        // nothing has moved yet.
        showProject();
        const std::vector<std::string> before = outline();
        wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, tree, item(c.dragged));
        begin.Veto();  // as the control sends it: refused unless allowed
        tree->GetEventHandler()->ProcessEvent(begin);
        ASSERT_TRUE(begin.IsAllowed());
        // For the end of a drag the event's item is the drop target. What is being dragged is
        // known only from the tree's dragItem, set when the drag began.
        wxTreeEvent end(wxEVT_TREE_END_DRAG, tree, item(c.target));
        tree->GetEventHandler()->ProcessEvent(end);
        // Cleared after a refused drop too, so that no stale item is left for the next drag.
        EXPECT_FALSE(tree->dragItem.IsOk());
        if (c.movedTo.empty()) {
            EXPECT_EQ(outline(), before) << c.dragged.back();
            continue;
        }
        ASSERT_TRUE(item(c.movedTo).IsOk()) << c.movedTo.back();
        EXPECT_EQ(tree->GetSelection(), item(c.movedTo));
        EXPECT_FALSE(item(c.dragged).IsOk());
    }
    // Before the script dropped on, in that script's group.
    showProject();
    // Gives the two groups different marks: the only disabled script leaves Login and arrives in
    // Orders, so both groups need their marks worked out again.
    tree->filter.disableRecusive(node({"Login", "logout.vqs"}));
    tree->filter.markParent(node({"Login", "logout.vqs"}), false);
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, tree, item({"Login", "logout.vqs"}));
    tree->GetEventHandler()->ProcessEvent(begin);
    wxTreeEvent end(wxEVT_TREE_END_DRAG, tree, item({"Orders", "orders.vqs"}));
    tree->GetEventHandler()->ProcessEvent(end);
    EXPECT_EQ(tree->GetNextSibling(item({"Orders", "logout.vqs"})), item({"Orders", "orders.vqs"}));
    EXPECT_EQ(icon({"Login"}), 7) << "marks recomputed after the move";
    EXPECT_EQ(icon({"Orders"}), 12) << "opened to show the moved script";
}

// A drag by the mouse itself: the control starts it after some moves with the button held.
TEST_F(ProjectCommandsTest, AMouseDragMovesAScriptBeforeAScriptOfAnotherGroup)
{
    showProject();
    // The groups are opened so that both scripts are on screen; GetBoundingRect fails for an item
    // that is not visible.
    tree->Expand(item({"Login"}));
    tree->Expand(item({"Orders"}));
    runPendingEvents();
    // The rectangle covers the label only and is in the tree's own coordinates, while the
    // simulator needs screen coordinates.
    const auto centre = [this](const wxTreeItemId& at) {
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(at, rect, true));
        return tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    };
    wxUIActionSimulator sim;
    // Waits until the system reports the pointer at the new place. Without that, the next press or
    // move could be handled while the pointer is still on its way.
    const auto moveTo = [&](const wxPoint& at) {
        sim.MouseMove(at);
        EXPECT_TRUE(runEventsUntil([&] {
            wxTheApp->Yield(true);
            return wxGetMousePosition() == at;
        }));
    };
    const wxPoint from = centre(item({"Login", "logout.vqs"}));
    const wxPoint to = centre(item({"Orders", "orders.vqs"}));
    moveTo(from);
    sim.MouseDown();
    // Eight short moves instead of one jump, since the control needs movement with the button held
    // before it starts a drag. Over 80 pixels each step is 10, and step 8 lands exactly on the
    // target.
    for (int step = 1; step <= 8; ++step)
        moveTo(from + (to - from) * step / 8);
    sim.MouseUp();
    // The drop is handled by the event loop some time after the button is released, so the test
    // polls for the moved item.
    EXPECT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return item({"Orders", "logout.vqs"}).IsOk();
    }));
    EXPECT_EQ(tree->GetNextSibling(item({"Orders", "logout.vqs"})), item({"Orders", "orders.vqs"}));
    // A default node is the null node: the first script left in Login has no sibling after it.
    EXPECT_EQ(project.getRootNode().findSubNode("Login").getChild().getNext(), VqProjectNode());
}

TEST_F(ProjectCommandsTest, NoDragStartsOnTheRootOrWhileLocked)
{
    showProject();
    wxTreeEvent onRoot(wxEVT_TREE_BEGIN_DRAG, tree, tree->GetRootItem());
    onRoot.Veto();  // as the control sends it: refused unless allowed
    tree->GetEventHandler()->ProcessEvent(onRoot);
    EXPECT_FALSE(onRoot.IsAllowed());
    tree->readOnly = true;
    // top.vqs can be dragged in an unlocked tree, as the drop test shows, so only readOnly
    // explains the refusal here.
    wxTreeEvent locked(wxEVT_TREE_BEGIN_DRAG, tree, item({"top.vqs"}));
    locked.Veto();
    tree->GetEventHandler()->ProcessEvent(locked);
    EXPECT_FALSE(locked.IsAllowed());
    EXPECT_FALSE(tree->dragItem.IsOk());
}

TEST_F(ProjectCommandsTest, LockedTreeRefusesChangesButStillOpensEnablesAndDisables)
{
    showProject();
    tree->readOnly = true;
    select({"Login"});
    // The casts give the braced list a single element type, since the ids come from different
    // enumerations.
    for (const int id : {int(ID_ADD_GROUP), int(ID_ADD_NEW_SCRIPT), int(ID_ADD_EXISTING_SCRIPT),
                         int(VqProjectTreeView::ID_RENAME), int(VqProjectTreeView::ID_REMOVE),
                         int(VqProjectTreeView::ID_MOVE_DOWN)})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(VqProjectTreeView::ID_DISABLE));
    EXPECT_TRUE(enabled(ID_ENABLE_ONLY));
    // The first two commands must do nothing even though they reach the handler. The third must
    // work, because disabling changes the run filter and not the project.
    command(ID_ADD_GROUP);
    command(VqProjectTreeView::ID_MOVE_DOWN);
    command(VqProjectTreeView::ID_DISABLE);
    // Called directly, without a hook for a question: a locked tree has to return false before it
    // asks anything.
    EXPECT_FALSE(tree->removeItem(item({"Login"})));
    EXPECT_EQ(tree->GetItemText(tree->GetNextSibling(item({"Login"}))), "Orders");
    EXPECT_EQ(icon({"Login"}), 9);
    select({"Login", "login.vqs"});
    EXPECT_TRUE(enabled(VqProjectTreeView::ID_OPEN_IN_EDITOR));
}

TEST_F(ProjectCommandsTest, EnableOnlyThisInsideAGroupLeavesTheGroupAndRootPartly)
{
    showProject();
    tree->Expand(item({"Login"}));
    select({"Login", "login.vqs"});
    command(ID_ENABLE_ONLY);
    EXPECT_EQ(icon({"Login", "login.vqs"}), 13);
    EXPECT_EQ(icon({"Login", "logout.vqs"}), 14);
    EXPECT_EQ(icon({"Login"}), 12);
    EXPECT_EQ(icon({"Orders"}), 9);
    EXPECT_EQ(icon({}), 6);
    // With login.vqs selected and already enabled, only Disable applies to it. Enable All applies
    // as well, because other scripts are now disabled.
    EXPECT_TRUE(enabled(ID_ENABLE_ALL_SCRIPTS));
    EXPECT_FALSE(enabled(VqProjectTreeView::ID_ENABLE));
    EXPECT_TRUE(enabled(VqProjectTreeView::ID_DISABLE));
    EXPECT_FALSE(project.modifiedFlag) << "the run filter is not the project's";

    // The only script of its group: the group shows enabled (selecting it opened its groups).
    select({"Orders", "Nested", "deep.vqs"});
    // Replaces the earlier choice instead of adding to it: login.vqs was the one enabled script
    // and is now disabled with the rest of Login.
    command(ID_ENABLE_ONLY);
    EXPECT_EQ(icon({"Orders", "Nested"}), 8);
    EXPECT_EQ(icon({"Orders"}), 12);
    EXPECT_EQ(icon({"Login"}), 10);

    command(ID_ENABLE_ALL_SCRIPTS);
    EXPECT_EQ(tree->filter.disabledNodes.size(), 0);
    EXPECT_EQ(icon({}), 2);
    // With no node left in the filter there is nothing to enable, so the entry is greyed.
    EXPECT_FALSE(enabled(ID_ENABLE_ALL_SCRIPTS));
    select({});
    EXPECT_FALSE(enabled(ID_ENABLE_ONLY));
}

TEST_F(ProjectCommandsTest, ReturnTogglesOrOpensEscapeHandsTheFocusBackModifiersPassOn)
{
    showProject();
    // The event goes directly to the tree's handlers, so the tree needs no keyboard focus.
    const auto key = [this](int code, bool shift = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetShiftDown(shift);
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    };
    select({"Login"});
    key(WXK_RETURN);
    EXPECT_TRUE(tree->IsExpanded(item({"Login"})));
    key(WXK_RETURN);
    EXPECT_FALSE(tree->IsExpanded(item({"Login"})));
    key(WXK_RETURN, true);
    EXPECT_FALSE(tree->IsExpanded(item({"Login"}))) << "Shift+Return is the control's";
    select({"top.vqs"});
    key(WXK_RETURN);
    key(WXK_ESCAPE);
    // Escape reports through the same callback as Return, but with an empty path, so whoever sets
    // the callback must expect one.
    EXPECT_EQ(opened, (std::vector<Opened>{{path("top.vqs"), -1, false}, {"", -1, false}}));
}

TEST_F(ProjectCommandsTest, DoubleClickOpensAScriptAndLeavesGroupsToTheControl)
{
    showProject();
    // The click lands 4 pixels into the label, halfway down. Having no return value, the lambda
    // may use ASSERT_TRUE, which leaves only the lambda when it fails.
    const auto doubleClick = [this](const wxTreeItemId& at) {
        wxRect rect;
        ASSERT_TRUE(tree->GetBoundingRect(at, rect, true));
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(rect.GetPosition() + wxPoint(4, rect.height / 2));
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    };
    doubleClick(item({"top.vqs"}));
    EXPECT_EQ(opened, (std::vector<Opened>{{path("top.vqs"), -1, false}}));
    doubleClick(item({"Login"}));
    // Still the one call from top.vqs: the group added none.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ProjectCommandsTest, ContextMenusOfRootGroupAndScript)
{
    showProject();
    // The root has no Remove, Move or Enable Only entry, and is the only one of the three with
    // Options.
    EXPECT_EQ(labels(*tree->createContextMenu(project.getRootNode())),
              (std::vector<std::string>{"Add &New Script", "Add &Existing Script", "Add &Group", "-", "En&able All",
                                        "D&isable All", "-", "Rena&me", "-", "&Options"}));
    EXPECT_EQ(labels(*tree->createContextMenu(node({"Login"}))),
              (std::vector<std::string>{"Add &New Script", "Add &Existing Script", "Add &Group", "-",
                                        "Enable Only &This", "En&able", "D&isable", "-", "Move &Up", "Move &Down", "-",
                                        "&Remove", "Rena&me"}));
    EXPECT_EQ(labels(*tree->createContextMenu(node({"top.vqs"}))),
              (std::vector<std::string>{"&Open In Editor", "-", "Enable Only &This", "En&able", "D&isable", "-",
                                        "Move &Up", "Move &Down", "-", "&Remove", "Rena&me"}));
    // Positions count from 0 and include separators: three Add entries, a separator, two for all
    // scripts, a separator, Rename and a separator fill 0 to 8, so Options is at 9.
    EXPECT_EQ(tree->createContextMenu(project.getRootNode())->FindItemByPosition(9)->GetId(), ID_PROJECT_OPTIONS);
}

} // namespace
