// What the user sees of the main window: caption, menus, toolbar and the saved layout.
#include "gui/main_view_fixture.h"
#include "ide/vqbpview.h"
#include "ide/vqmessageview.h"
#include "ide/vqnotebook.h"
#include "ide/vqresource.h"

#include <wx/aui/aui.h>
#include <wx/menu.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

struct ItemCase {
    int id;
    const char* label;  // as the menu shows it, accelerator after a tab
    bool image;
};

// Flattens a menu into one list, so a single vector comparison checks the wording, order and
// grouping of its items. GetItemLabel keeps the mnemonic ampersand and the accelerator after the
// tab, so "&New\tCtrl-N" must match in full. A separator becomes "-", and a submenu gives only its
// own title.
std::vector<wxString> labelsOf(wxMenu* menu)
{
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    return labels;
}

} // namespace

TEST_F(MainViewTest, OpensWithTitleMenusAndToolbar)
{
    // Written before the frame opens, because the frame takes its recent lists from the
    // preferences. One project against two scripts gives the two submenus different counts, so a
    // mix-up of the lists would show.
    writePreferences("[ProjectsMRU]\nfile1=/p/one.vqp\n[ScriptsMRU]\nfile1=/s/a.vqs\nfile2=/s/b.vqs\n");
    openFrame();
    saveScreenshot(frame, "MainViewTest.OpensWithTitleMenusAndToolbar");
    EXPECT_EQ(frame->GetTitle(), "Halvorn Vanquil 3");
    EXPECT_EQ(frame->GetMinSize(), wxSize(560, 460));
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 5);

    wxMenuBar* bar = frame->GetMenuBar();
    const std::vector<wxString> titles = {"&File", "&Edit", "&View", "&Project", "&Run", "&Help"};
    // Fatal on a mismatch, because the loop below uses positions in titles to index the menu bar.
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    const std::vector<wxString> file = {"&New\tCtrl-N", "New &Project\tCtrl-Shift-N", "-", "&Open\tCtrl-O",
                                        "Open P&roject\tCtrl-Shift-O", "-", "&Save\tCtrl-S", "Save &As...",
                                        "Sav&e Project", "Save Pro&ject As", "Sa&ve All\tCtrl-Shift-S", "-",
                                        "&Close", "C&lose All", "-", "Recent Projects", "Recent Scripts", "-",
                                        "E&xit"};
    EXPECT_EQ(labelsOf(bar->GetMenu(0)), file);
    const std::vector<wxString> edit = {"&Undo\tCtrl-Z", "&Redo\tCtrl-Y", "-", "Cu&t\tCtrl-X", "&Copy\tCtrl-C",
                                        "&Paste\tCtrl-V", "&Delete\tDel", "-", "&Find...\tCtrl-F",
                                        "Repl&ace...\tCtrl-H", "&Go To...\tCtrl-G"};
    EXPECT_EQ(labelsOf(bar->GetMenu(1)), edit);
    const std::vector<wxString> view = {"&Project", "&Messages", "&Breakpoints", "-", "Pre&ferences..."};
    EXPECT_EQ(labelsOf(bar->GetMenu(2)), view);
    const std::vector<wxString> project = {"Add &New Script", "Add &Existing Script...", "Add New &Group", "-",
                                           "&Options..."};
    EXPECT_EQ(labelsOf(bar->GetMenu(3)), project);
    const std::vector<wxString> run = {"&Launch Application", "&Terminate Application", "-", "De&finitions...", "-",
                                       "&Run Tests\tF5", "Run &Without Debugging\tCtrl-F5", "Suspen&d",
                                       "Step &Into\tF11", "&Stop Tests\tShift-F5", "S&how Execution Point", "-",
                                       "&Toggle &Breakpoint\tF9", "&Enable All Breakpoints",
                                       "Disa&ble All Breakpoints", "R&emove All Breakpoints", "-",
                                       "St&art Recording", "Sto&p Recording"};
    EXPECT_EQ(labelsOf(bar->GetMenu(4)), run);
    EXPECT_EQ(labelsOf(bar->GetMenu(5)), std::vector<wxString>{"&About Halvorn Vanquil"});

    // Items with a picture, and a few without.
    const std::vector<std::pair<int, bool>> images = {
        {wxID_NEW, true}, {ID_NEW_PROJECT, false}, {wxID_SAVE, true}, {ID_SAVE_ALL, true}, {wxID_UNDO, true},
        {wxID_FIND, true}, {wxID_REPLACE, false}, {ID_VIEW_MESSAGES, true}, {ID_PROJECT_OPTIONS, true},
        {ID_LAUNCH, true}, {ID_DEFINE, false}, {ID_RUN_WITHOUT_DEBUG, true}, {ID_SHOW_EXEC_POINT, false},
        {ID_TOGGLE_BREAKPOINT, true}, {ID_REMOVE_ALL_BPS, false}, {ID_STOP_RECORD, true}, {wxID_ABOUT, true}};
    // The id is streamed into each failure message, since otherwise the shared loop would not tell
    // which item failed.
    for (const auto& [id, hasImage] : images) {
        const wxBitmap bitmap = bar->FindItem(id)->GetBitmap();
        EXPECT_EQ(bitmap.IsOk(), hasImage) << id;
        // The size is asked only of items that should have a picture, because a bitmap that is not
        // Ok has no size to read.
        if (hasImage) {
            EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16)) << id;
        }
    }
    // The labels of these three carry no tab part, so the item must report no accelerator, even
    // though their ids are ones the toolkit knows as stock items.
    for (const int id : {wxID_EXIT, wxID_ABOUT, wxID_PREFERENCES})
        EXPECT_EQ(bar->FindItem(id)->GetAccel(), nullptr) << id;

    // The recent lists fill their submenus.
    ASSERT_NE(frame->recentProjectsMenu, nullptr);
    // Both submenu pointers are checked fatally, because the next lines go through them.
    ASSERT_NE(frame->recentScriptsMenu, nullptr);
    EXPECT_EQ(frame->recentProjectsMenu->GetMenuItemCount(), 1u);
    EXPECT_EQ(frame->recentScriptsMenu->GetMenuItemCount(), 2u);
    // Ids in a recent list run on from its first id in list order, so the second script, at
    // position 1, has ID_MRU_SCRIPT_FIRST + 1.
    EXPECT_EQ(frame->recentProjectsMenu->FindItemByPosition(0)->GetId(), ID_MRU_PROJECT_FIRST);
    EXPECT_EQ(frame->recentScriptsMenu->FindItemByPosition(1)->GetId(), ID_MRU_SCRIPT_FIRST + 1);

    // The toolbar from left to right, with 0 for a separator. Separators count as tools in
    // wxWidgets, so all 22 entries, five of them separators, take part in the size check and in
    // the positions.
    const std::vector<int> tools = {wxID_NEW,  wxID_OPEN,   wxID_SAVE,    ID_SAVE_ALL,  0,          wxID_CUT,
                                    wxID_COPY, wxID_PASTE,  wxID_CLEAR,   0,            wxID_UNDO,  wxID_REDO,
                                    0,         ID_LAUNCH,   ID_TERMINATE, 0,            ID_RUN_TESTS, ID_SUSPEND,
                                    ID_STEP_INTO, ID_STOP_TESTS, 0,       ID_TOGGLE_RECORD};
    ASSERT_EQ(frame->toolBar->GetToolsCount(), tools.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        const wxToolBarToolBase* tool = frame->toolBar->GetToolByPos(static_cast<int>(i));
        if (tools[i] == 0) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            // A separator has no command id or picture to compare, so the remaining checks are
            // left out for it.
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i]) << i;
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(16, 16)) << i;
        // Recording is the one tool that stays pressed, so it has to be a check tool; its pressed
        // state is read through GetToolState in the runner state test.
        EXPECT_EQ(tool->GetKind(), tools[i] == ID_TOGGLE_RECORD ? wxITEM_CHECK : wxITEM_NORMAL) << i;
    }
    EXPECT_EQ(frame->toolBar->GetToolShortHelp(wxID_NEW), "New script");
    EXPECT_EQ(frame->toolBar->GetToolLongHelp(wxID_NEW), "Create new script without add to project");

    // A first start opens the Messages and Breakpoints pages, unselected, so the dock shows.
    EXPECT_TRUE(frame->auiManager.GetPane("toolbar").IsShown());
    EXPECT_TRUE(frame->auiManager.GetPane("scriptview").IsShown());
    EXPECT_TRUE(frame->auiManager.GetPane("dock1").IsShown());
    // Fatal unless both pages exist, because pages 0 and 1 are read next.
    ASSERT_EQ(frame->dockNotebook->GetPageCount(), 2u);
    EXPECT_EQ(frame->dockNotebook->GetPage(0), frame->messageView);
    EXPECT_EQ(frame->dockNotebook->GetPageText(0), "Messages");
    EXPECT_EQ(frame->dockNotebook->GetPage(1), frame->breakpointView);
    EXPECT_EQ(frame->dockNotebook->GetPageText(1), "Breakpoints");
}

// Puts the runner into one state after another and compares what the menu bar and the toolbar
// enable. Both have to agree wherever a command appears in both.
TEST_F(MainViewTest, RunAndRecordCommandsFollowTheRunnerState)
{
    // One runner state with the commands it allows. The two stRunning rows differ only in
    // debugMode: with it on, ID_SUSPEND is enabled, and with it off it is not.
    struct Case {
        VqRunnerBase::State state;
        bool debugMode;
        std::vector<int> enabled;  // of the ids below
    };
    // Each id here is checked in each case, so one left out of a case's enabled list must be
    // disabled. For stRecordingSent that means ID_TERMINATE is enabled and the other ten are not.
    const std::vector<int> ids = {ID_LAUNCH,     ID_TERMINATE,   ID_RUN_TESTS,       ID_RUN_WITHOUT_DEBUG,
                                  ID_STEP_INTO,  ID_SUSPEND,     ID_STOP_TESTS,      ID_SHOW_EXEC_POINT,
                                  ID_START_RECORD, ID_STOP_RECORD, ID_TOGGLE_RECORD};
    const Case cases[] = {
        {VqRunnerBase::stProjectSet, false,
         {ID_LAUNCH, ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG, ID_STEP_INTO}},
        {VqRunnerBase::stPrepareToRun, true, {ID_TERMINATE}},
        {VqRunnerBase::stRunning, true, {ID_TERMINATE, ID_SUSPEND, ID_STOP_TESTS, ID_SHOW_EXEC_POINT}},
        {VqRunnerBase::stRunning, false, {ID_TERMINATE, ID_STOP_TESTS, ID_SHOW_EXEC_POINT}},
        // With no module to refuse it, a paused run may start recording.
        {VqRunnerBase::stBreak, true,
         {ID_TERMINATE, ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG, ID_STEP_INTO, ID_STOP_TESTS, ID_SHOW_EXEC_POINT,
          ID_START_RECORD, ID_TOGGLE_RECORD}},
        {VqRunnerBase::stRecordingSent, false, {ID_TERMINATE}},
        {VqRunnerBase::stRecordingReady, false, {ID_TERMINATE, ID_STOP_RECORD, ID_TOGGLE_RECORD}},
    };
    openFrame();
    for (const Case& c : cases) {
        runner->debugMode = c.debugMode;
        runner->setState(c.state);
        // Enabled states normally catch up when the application is idle. Asking the menus and then
        // the toolbar to update makes both current before they are read, without running the event
        // loop.
        frame->GetMenuBar()->UpdateMenus();
        frame->toolBar->UpdateWindowUI();
        for (const int id : ids) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            // The menu item is the first choice. An id the menu bar does not hold is read from the
            // toolbar instead, as IsEnabled needs an item that exists.
            EXPECT_EQ(frame->GetMenuBar()->FindItem(id) ? frame->GetMenuBar()->IsEnabled(id)
                                                        : frame->toolBar->GetToolEnabled(id),
                      expected)
                << "state " << c.state << ", id " << id;
            // A command with both a menu item and a tool is checked a second time on the tool, so
            // the two cannot drift apart.
            if (frame->toolBar->FindById(id)) {
                EXPECT_EQ(frame->toolBar->GetToolEnabled(id), expected) << "tool, state " << c.state << ", id " << id;
            }
        }
        // Enabled and pressed are separate: in stBreak the tool can be clicked but is up, and only
        // stRecordingReady shows it down.
        EXPECT_EQ(frame->toolBar->GetToolState(ID_TOGGLE_RECORD), c.state == VqRunnerBase::stRecordingReady)
            << "state " << c.state;
    }
}

// Three stages on one frame: no project, a project with newFlag set, and the same project with it
// cleared. The menus are updated after each change, because writing these fields does not itself
// refresh them.
TEST_F(MainViewTest, ProjectCommandsNeedAProject)
{
    openFrame();
    VqMainView::mainView->GetMenuBar()->UpdateMenus();
    for (const int id : {ID_PROJECT_OPTIONS, ID_DEFINE, ID_SAVE_PROJECT, ID_SAVE_AS_PROJECT})
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(id)) << id;
    frame->project = new VqProject;
    // newFlag alone makes Save Project available here, as nothing else in the project has been
    // changed.
    frame->project->newFlag = true;
    frame->GetMenuBar()->UpdateMenus();
    for (const int id : {ID_PROJECT_OPTIONS, ID_DEFINE, ID_SAVE_PROJECT, ID_SAVE_AS_PROJECT})
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(id)) << id;
    // With the flag cleared there is nothing to save, so Save Project goes off while Save As stays
    // on: it depends only on a project being open.
    frame->project->newFlag = false;
    frame->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(ID_SAVE_PROJECT));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ID_SAVE_AS_PROJECT));
}

namespace {

// The layout a frame saves with the dock shown under a caption of its own and the toolbar and
// script panes hidden.
wxString storedLayout()
{
    // Allocated on the heap because Destroy deletes the frame later. It is built here directly,
    // apart from the frame the fixture opens and closes.
    VqMainView* frame = new VqMainView(wxPoint(0, 0), wxSize(800, 500), wxDEFAULT_FRAME_STYLE);
    // The caption serves as a marker: a dock that did not take the stored layout has an empty one.
    frame->auiManager.GetPane("dock1").Show().Caption("Stored");
    frame->auiManager.GetPane("toolbar").Hide();
    frame->auiManager.GetPane("scriptview").Hide();
    frame->auiManager.Update();
    // Taken before Destroy, as the manager belongs to the frame and goes with it.
    const wxString layout = frame->auiManager.SavePerspective();
    frame->Destroy();
    // Destroy only schedules the deletion of a top-level window. Events run until the static
    // pointer is null, so this frame is gone before a test opens the next.
    runEventsUntil([] { return VqMainView::mainView == nullptr; });
    return layout;
}

} // namespace

TEST_F(MainViewTest, StoredLayoutIsRestoredOnlyForThisBuild)
{
    // Made once and reused, so the three cases differ in nothing but the Build line.
    const wxString layout = storedLayout();
    struct Case {
        const char* build;
        bool restored;
    };
    // Build 3582 is accepted, while 3581 and a missing entry both leave the default layout. Each
    // text carries its own line break and comes before the first section, so Build is a top-level
    // key and the empty case adds no line.
    for (const Case& c : {Case{"Build=3582\n", true}, Case{"Build=3581\n", false}, Case{"", false}}) {
        // Without a Messages or Breakpoints page the dock is shown only by the stored layout.
        writePreferences(std::string(c.build) + "[Desktop]\nLayout=" + layout.ToStdString() +
                         "\n[Desktop/Messages]\nVisible=0\n[Desktop/Breakpoints]\nVisible=0\n");
        // Each pass needs a new frame, because the layout is applied from the preferences written
        // just before it opens.
        openFrame();
        // A reference into this frame's manager, so it is fetched anew in each pass and not used
        // after closeFrame.
        const wxAuiPaneInfo& dock = frame->auiManager.GetPane("dock1");
        EXPECT_EQ(dock.IsShown(), c.restored) << c.build;
        EXPECT_EQ(dock.caption, c.restored ? "Stored" : "") << c.build;
        // Whatever was stored, the toolbar and the scripts stay visible.
        EXPECT_TRUE(frame->auiManager.GetPane("toolbar").IsShown()) << c.build;
        // In the 3582 case the stored layout has both panes hidden, so seeing them here shows that
        // the frame overrides that part of it. In the other cases they are visible by default.
        EXPECT_TRUE(frame->auiManager.GetPane("scriptview").IsShown()) << c.build;
        closeFrame();
    }
}

// The caption is the project name, then the state in brackets if it has a text, then the
// application name. Without a project the state is left out too, so stRecordingReady gives just
// "Halvorn Vanquil 3".
TEST_F(MainViewTest, CaptionFollowsProjectAndRunnerState)
{
    struct Case {
        const char* project;  // null: none open
        VqRunnerBase::State state;
        const char* caption;
    };
    // Several states share a text: both stepping states read as Running. stProjectSet and
    // stBeforeLaunching add none, so the name is followed directly by the dash.
    const Case cases[] = {
        {nullptr, VqRunnerBase::stInited, "Halvorn Vanquil 3"},
        {nullptr, VqRunnerBase::stRecordingReady, "Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stProjectSet, "demo - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stBeforeLaunching, "demo - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stLaunched, "demo (Waiting for Agent) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stPrepareToRun, "demo (Preparing to Run) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stConnectedIdle, "demo (Ready) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stRunning, "demo (Running) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stBreak, "demo (Debugging) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stSteppingInto, "demo (Running) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stSteppingOver, "demo (Running) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stRecordingSent, "demo (Preparing to Record) - Halvorn Vanquil 3"},
        {"demo", VqRunnerBase::stRecordingReady, "demo (Recording) - Halvorn Vanquil 3"},
        // A project never saved has no name yet.
        {"", VqRunnerBase::stConnectedIdle, " (Ready) - Halvorn Vanquil 3"},
        {"", VqRunnerBase::stProjectSet, " - Halvorn Vanquil 3"},
    };
    openFrame();
    for (const Case& c : cases) {
        // Removes the project of the previous case; delete accepts null, which covers a pass with
        // none open. The pointer is cleared at once so that a null case does not keep a dangling
        // one.
        delete frame->project;
        frame->project = nullptr;
        // Null and an empty name are different cases. An empty name still creates a project, and
        // its caption begins with the space that would follow the name, as in " (Ready) - Halvorn
        // Vanquil 3".
        if (c.project) {
            frame->project = new VqProject;
            frame->project->name = c.project;
        }
        // Setting the project is a plain field write, so the caption is refreshed by the state
        // change. Passing through stNotInited, which no case uses, makes the next call a real
        // change even if the runner was already in that state.
        runner->setState(VqRunnerBase::stNotInited);
        runner->setState(c.state);
        // Read with no events run in between: on the main thread the caption must be right as soon
        // as setState returns.
        EXPECT_EQ(frame->GetTitle(), c.caption);
    }
}

TEST_F(MainViewTest, StateChangedOnAnotherThreadReachesTheCaption)
{
    openFrame();
    frame->project = new VqProject;
    frame->project->name = "demo";
    // Joined at once, so the thread has ended before the caption is looked at. Windows may be
    // touched only on the main thread, so the new state has to reach the frame through its event
    // loop.
    std::thread([] { runner->setState(VqRunnerBase::stConnectedIdle); }).join();
    // The title is checked repeatedly while events run, since the change arrives later than
    // setState returns. On failure the message shows the title that was reached.
    EXPECT_TRUE(runEventsUntil([this] { return frame->GetTitle() == "demo (Ready) - Halvorn Vanquil 3"; }))
        << frame->GetTitle();
}

TEST_F(MainViewTest, ViewCommandsBringBackAClosedDockPane)
{
    struct Case {
        int command;
        const char* page;
    };
    // Both pages, as a first start opens them.
    writePreferences("");
    openFrame();
    for (const Case c : {Case{ID_VIEW_MESSAGES, "Messages"}, Case{ID_VIEW_BREAKPOINTS, "Breakpoints"}}) {
        // As the pane caption's close box does: the pane hides with both pages still inside.
        frame->auiManager.ClosePane(frame->auiManager.GetPane("dock1"));
        // ClosePane only marks the pane; Update carries it out. The check after it is fatal,
        // because a dock that never went away would let the rest pass without the command doing
        // anything.
        frame->auiManager.Update();
        ASSERT_FALSE(frame->dockNotebook->IsShownOnScreen()) << c.page;

        // Sent straight to the frame's handler as a menu choice would be, then pending events are
        // run so that any deferred layout work is finished before the checks.
        wxCommandEvent view(wxEVT_MENU, c.command);
        frame->GetEventHandler()->ProcessEvent(view);
        runPendingEvents();
        EXPECT_TRUE(frame->auiManager.GetPane("dock1").IsShown()) << c.page;
        // The pane's flag shows only what the manager has recorded. IsShownOnScreen also requires
        // every parent to be visible, so it confirms that the notebook really came back.
        EXPECT_TRUE(frame->dockNotebook->IsShownOnScreen()) << c.page;
        // Still two pages: the command must reuse the page left inside the hidden dock and not add
        // another.
        EXPECT_EQ(frame->dockNotebook->GetPageCount(), 2u) << c.page;
        // The page asked for must also be the selected one. The second pass starts with Messages
        // selected by the first, so it proves a switch to Breakpoints.
        EXPECT_EQ(frame->dockNotebook->GetPageText(static_cast<size_t>(frame->dockNotebook->GetSelection())), c.page);
        saveScreenshot(frame, std::string("MainViewTest.ViewCommandsBringBackAClosedDockPane.") + c.page);
    }
}
