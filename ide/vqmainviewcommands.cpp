// The main frame's command vocabulary: its event types, menus, toolbar, and the one command table
// that binds each id to its handler and its enable rule.
#include "ide/vqmainview.h"

#include "ide/vqdefinesdlg.h"
#include "ide/vqmenuitem.h"
#include "ide/vqnotebook.h"
#include "ide/vqresource.h"
#include "ide/vqupdate.h"
#include "runner/vqrunner.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"

#include <wx/menu.h>
#include <wx/stc/stc.h>

// Allocated in this order at program start.
wxDEFINE_EVENT(VQ_DEBUG_EVT, wxCommandEvent);
wxDEFINE_EVENT(VQ_REFRESH_BP_EVT, wxCommandEvent);
wxDEFINE_EVENT(VQ_MESSAGE_VIEW_EVT, wxCommandEvent);
wxDEFINE_EVENT(VQ_UPDATE_SCRIPT_INFO, wxCommandEvent);
// Posted by refreshCaption when it is called off the GUI thread, and bound below to
// OnRefreshCaption, which repeats the call on the right thread.
wxDEFINE_EVENT(VQ_REFRESH_CAPTION, wxCommandEvent);
wxDEFINE_EVENT(VQ_CLOSE_DEBUG_WINDOW, wxCommandEvent);
wxDEFINE_EVENT(VQ_PROJECT_EXEC_FINSHED, wxCommandEvent);
wxDEFINE_EVENT(VQ_ENV_PROJECT_CLASS_LIST_CHANGE, wxCommandEvent);

namespace {

// One menu item; a row with id 0 is a separator, a row with a null label the menu's recent-files submenu.
struct MenuRow {
    // The id alone decides what PopulateMenubar makes of a row: zero gives a separator, the two
    // negative markers below give a recent-files submenu, and anything else is a command id that
    // needs its row in bindCommandTable.
    int id;
    // An ampersand marks the mnemonic letter, and the text after a tab is the accelerator that
    // wxWidgets registers with the item. "&Save\tCtrl-S" thus shows Save, answers to S in the open
    // menu and to Ctrl-S anywhere in the frame.
    const wchar_t* label;
    const wchar_t* help;
    int image;  // -1: none
};

constexpr MenuRow separator = {0, L"", L"", -1};
// Markers for PopulateMenubar only. They are swapped for submenus before any menu item is made, so
// they never serve as command ids; they must stay different from zero and from the ids of real
// commands.
constexpr int recentProjectsRow = -1;
constexpr int recentScriptsRow = -2;

// Rows appear in the menu in this order. The two recent-files rows use their label as the
// submenu's title, and the entries inside come from the file histories, not from this table.
const MenuRow fileMenu[] = {
    {wxID_NEW, L"&New\tCtrl-N", L"New script", VQ_IMAGE_NEW},
    {ID_NEW_PROJECT, L"New &Project\tCtrl-Shift-N", L"New project", -1},
    separator,
    {wxID_OPEN, L"&Open\tCtrl-O", L"Open script", VQ_IMAGE_OPEN},
    {ID_OPEN_PROJECT, L"Open P&roject\tCtrl-Shift-O", L"Open project", -1},
    separator,
    {wxID_SAVE, L"&Save\tCtrl-S", L"Save script", VQ_IMAGE_SAVE},
    {wxID_SAVEAS, L"Save &As...", L"Save script with a new name", -1},
    {ID_SAVE_PROJECT, L"Sav&e Project", L"Save project", -1},
    {ID_SAVE_AS_PROJECT, L"Save Pro&ject As", L"Save project with a new name", -1},
    {ID_SAVE_ALL, L"Sa&ve All\tCtrl-Shift-S", L"Save project and all modified scripts", VQ_IMAGE_SAVE_ALL},
    separator,
    {wxID_CLOSE, L"&Close", L"Close script", -1},
    {ID_CLOSE_ALL, L"C&lose All", L"Close project", -1},
    separator,
    {recentProjectsRow, L"Recent Projects", L"Open recent used projects", -1},
    {recentScriptsRow, L"Recent Scripts", L"Open recent used scripts", -1},
    separator,
    {wxID_EXIT, L"E&xit", L"Quit application", -1},
};

// The frame has no command handler for these ids, only the rule that disables them, so each item
// works just while a focused editor answers for it.
const MenuRow editMenu[] = {
    {wxID_UNDO, L"&Undo\tCtrl-Z", L"Undo last change", VQ_IMAGE_UNDO},
    {wxID_REDO, L"&Redo\tCtrl-Y", L"Redo last undoed change", VQ_IMAGE_REDO},
    separator,
    {wxID_CUT, L"Cu&t\tCtrl-X", L"Cut to clipboard", VQ_IMAGE_CUT},
    {wxID_COPY, L"&Copy\tCtrl-C", L"Copy to clipboard", VQ_IMAGE_COPY},
    {wxID_PASTE, L"&Paste\tCtrl-V", L"Paste from clipboard", VQ_IMAGE_PASTE},
    {wxID_CLEAR, L"&Delete\tDel", L"Delete", VQ_IMAGE_DELETE},
    separator,
    {wxID_FIND, L"&Find...\tCtrl-F", L"Find text", VQ_IMAGE_FIND},
    {wxID_REPLACE, L"Repl&ace...\tCtrl-H", L"Find and replace text", -1},
    {ID_GOTO_LINE, L"&Go To...\tCtrl-G", L"Go to line", -1},
};

const MenuRow viewMenu[] = {
    {ID_VIEW_PROJECT, L"&Project", L"Show project window", -1},
    {ID_VIEW_MESSAGES, L"&Messages", L"Show message window", VQ_IMAGE_MESSAGES},
    {ID_VIEW_BREAKPOINTS, L"&Breakpoints", L"Show breakpoints window", VQ_IMAGE_BREAKPOINTS},
    separator,
    {wxID_PREFERENCES, L"Pre&ferences...", L"Vanquil preferences", -1},
};

// The four commands share OnProjectCommand, which has to tell them apart by the event's id. Their
// enable rules differ: Options needs only an open project, while the three Add commands go through
// OnUpdateProjectViewCommand.
const MenuRow projectMenu[] = {
    {ID_ADD_NEW_SCRIPT, L"Add &New Script", L"Add new test script", VQ_IMAGE_ADDNEWSCRIPT},
    {ID_ADD_EXISTING_SCRIPT, L"Add &Existing Script...", L"Add existing test script", -1},
    {ID_ADD_GROUP, L"Add New &Group", L"Add new group", VQ_IMAGE_ADDGROUP},
    separator,
    {ID_PROJECT_OPTIONS, L"&Options...", L"Change project options", VQ_IMAGE_OPTIONS},
};

// Run Tests, Run Without Debugging and Step Into share one enable rule, and Show Execution Point
// uses the rule of Stop Tests. A change to either rule therefore moves more than one item.
const MenuRow runMenu[] = {
    {ID_LAUNCH, L"&Launch Application", L"Launch application under test", VQ_IMAGE_LAUNCH},
    {ID_TERMINATE, L"&Terminate Application", L"Terminate application", VQ_IMAGE_TERMINATE},
    separator,
    {ID_DEFINE, L"De&finitions...", L"Edit project definitions", -1},
    separator,
    {ID_RUN_TESTS, L"&Run Tests\tF5", L"Run Tests", VQ_IMAGE_RUN},
    {ID_RUN_WITHOUT_DEBUG, L"Run &Without Debugging\tCtrl-F5", L"Run tests without debugging", VQ_IMAGE_RUNWITHOUT},
    {ID_SUSPEND, L"Suspen&d", L"Suspend tests execution", VQ_IMAGE_PAUSE},
    {ID_STEP_INTO, L"Step &Into\tF11", L"Step", VQ_IMAGE_STEPINTO},
    {ID_STOP_TESTS, L"&Stop Tests\tShift-F5", L"Stop tests execution", VQ_IMAGE_STOPRUN},
    {ID_SHOW_EXEC_POINT, L"S&how Execution Point", L"Go to current execution point", -1},
    separator,
    {ID_TOGGLE_BREAKPOINT, L"&Toggle &Breakpoint\tF9", L"Toggle breakpoint at current line", VQ_IMAGE_BP},
    {ID_ENABLE_ALL_BPS, L"&Enable All Breakpoints", L"Enable all breakpoints in current project", VQ_IMAGE_BPS_ENABLE},
    {ID_DISABLE_ALL_BPS, L"Disa&ble All Breakpoints", L"Disable all breakpoints in current project",
     VQ_IMAGE_BPS_DISABLE},
    {ID_REMOVE_ALL_BPS, L"R&emove All Breakpoints", L"Remove all breakpoints in current project", -1},
    separator,
    {ID_START_RECORD, L"St&art Recording", L"Start recording actions", VQ_IMAGE_RECORDSTART},
    {ID_STOP_RECORD, L"Sto&p Recording", L"Stop recording actions", VQ_IMAGE_RECORDSTOP},
};

// The About item's image is the frame icon, taken as an icon.
const MenuRow helpMenu[] = {
    {wxID_ABOUT, L"&About Halvorn Vanquil", L"About Halvorn Vanquil", VQ_IMAGE_LOGO16A},
};

// One toolbar tool; a row with id 0 is a separator.
struct ToolRow {
    // Shared with the menus where both offer a command. wxWidgets sends a tool click as the same
    // event type as a menu choice, so one row in bindCommandTable serves the item and the button,
    // and one enable rule greys both.
    int id;
    const wchar_t* label;
    // Unlike the image of a menu row this must be a valid index for every real tool, because
    // PopulateToolbar loads it without a test. Only the separator may hold -1.
    int image;
    // wxITEM_CHECK makes a button that stays pressed until toggled again; wxITEM_NORMAL springs
    // back.
    wxItemKind kind;
    // The tooltip; the long text below is what a status bar shows.
    const wchar_t* shortHelp;
    const wchar_t* longHelp;
};

// Only the zero id is read. PopulateToolbar branches on it before it touches the other fields.
constexpr ToolRow toolSeparator = {0, L"", -1, wxITEM_SEPARATOR, L"", L""};

// Recording has two menu commands, start and stop, but a single button here with its own id;
// OnToggleRec picks the one that applies from the runner's state.
const ToolRow tools[] = {
    {wxID_NEW, L"New", VQ_IMAGE_NEW, wxITEM_NORMAL, L"New script", L"Create new script without add to project"},
    {wxID_OPEN, L"Open", VQ_IMAGE_OPEN, wxITEM_NORMAL, L"Open script", L"Open script"},
    {wxID_SAVE, L"Save", VQ_IMAGE_SAVE, wxITEM_NORMAL, L"Save script", L"Save script"},
    {ID_SAVE_ALL, L"Save All", VQ_IMAGE_SAVE_ALL, wxITEM_NORMAL, L"Save project and all scripts",
     L"Save project and all scripts"},
    toolSeparator,
    {wxID_CUT, L"Cut", VQ_IMAGE_CUT, wxITEM_NORMAL, L"Cut to clipboard", L"Cut to clipboard"},
    {wxID_COPY, L"Copy", VQ_IMAGE_COPY, wxITEM_NORMAL, L"Copy to clipboard", L"Copy to clipboard"},
    {wxID_PASTE, L"Paste", VQ_IMAGE_PASTE, wxITEM_NORMAL, L"Paste from clipboard", L"Paste from clipboard"},
    {wxID_CLEAR, L"Delete", VQ_IMAGE_DELETE, wxITEM_NORMAL, L"Delete", L"Delete"},
    toolSeparator,
    {wxID_UNDO, L"Undo", VQ_IMAGE_UNDO, wxITEM_NORMAL, L"Undo last change", L"Undo last change"},
    {wxID_REDO, L"Redo", VQ_IMAGE_REDO, wxITEM_NORMAL, L"Redo last undoed change", L"Redo last undoed change"},
    toolSeparator,
    {ID_LAUNCH, L"Launch", VQ_IMAGE_LAUNCH, wxITEM_NORMAL, L"Launch application under test",
     L"Launch application under test"},
    {ID_TERMINATE, L"Terminate", VQ_IMAGE_TERMINATE, wxITEM_NORMAL, L"Terminate application",
     L"Terminate application"},
    toolSeparator,
    {ID_RUN_TESTS, L"Run", VQ_IMAGE_RUN, wxITEM_NORMAL, L"Run tests", L"Run tests"},
    {ID_SUSPEND, L"Suspend", VQ_IMAGE_PAUSE, wxITEM_NORMAL, L"Suspend execution", L"Suspend execution"},
    {ID_STEP_INTO, L"Step", VQ_IMAGE_STEPINTO, wxITEM_NORMAL, L"Step execution", L"Step execution"},
    {ID_STOP_TESTS, L"Stop", VQ_IMAGE_STOPRUN, wxITEM_NORMAL, L"Stop tests execution", L"Stop tests execution"},
    toolSeparator,
    {ID_TOGGLE_RECORD, L"Record", VQ_IMAGE_RECORDSTART, wxITEM_CHECK, L"Recording events", L"Recording events"},
};

using CommandHandler = void (VqMainView::*)(wxCommandEvent&);
using UpdateHandler = void (VqMainView::*)(wxUpdateUIEvent&);

// The command table: each id with its handler and its enable rule (null: none of this frame's).
struct CommandRow {
    int id;
    // Null binds no command handler, so the frame lets such an event pass.
    CommandHandler command;
    UpdateHandler update;
};

// Lets the enable rules compare states without testing for a runner first: with none, the answer
// is stNotInited, which equals neither stProjectSet nor stRecordingReady, so those rules come out
// disabled.
int runnerState()
{
    return runner ? runner->getState() : VqRunnerBase::stNotInited;
}

} // namespace

// Binds the frame's command ids from the table, then the ranges and events that do not fit a row:
// recent-file ids, notebook and editor events, and the frame's own notifications. Call it once,
// since a second call would bind each handler again and a handler that skips its event would run
// twice.
void VqMainView::bindCommandTable()
{
    // Each id stands in one row only, so the order of the rows carries no meaning. To add a
    // command, give it a row here as well as in its menu or toolbar table.
    static const CommandRow commands[] = {
        {wxID_EXIT, &VqMainView::OnQuit, nullptr},
        {wxID_ABOUT, &VqMainView::OnAbout, nullptr},
        {ID_SAVE_PROJECT, &VqMainView::OnSaveProject, &VqMainView::OnUpdateSaveProject},
        {ID_SAVE_AS_PROJECT, &VqMainView::OnSaveAsProject, &VqMainView::OnUpdateSaveAsProject},
        {ID_EDIT_NEXT, &VqMainView::OnEditNext, nullptr},
        {ID_EDIT_PREV, &VqMainView::OnEditPrev, nullptr},
        // Edit commands belong to the focused editor; the frame sees them only when none took them.
        {wxID_UNDO, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_REDO, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_CUT, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_PASTE, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_COPY, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_CLEAR, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_FIND, nullptr, &VqMainView::OnUpdateEditCmd},
        {wxID_REPLACE, nullptr, &VqMainView::OnUpdateEditCmd},
        {ID_GOTO_LINE, nullptr, &VqMainView::OnUpdateEditCmd},
        {ID_PROJECT_OPTIONS, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectCommand},
        {wxID_PREFERENCES, &VqMainView::OnOptions, nullptr},
        {ID_LAUNCH, &VqMainView::OnMenuLaunch, &VqMainView::OnUpdateRunLaunch},
        {ID_TERMINATE, &VqMainView::OnMenuTerminate, &VqMainView::OnUpdateRunTerminate},
        {ID_DEFINE, &VqMainView::OnMenuDefine, &VqMainView::OnUpdateProjectCommand},
        {ID_RUN_TESTS, &VqMainView::OnMenuDebug, &VqMainView::OnUpdateMenuRun},
        {ID_RUN_WITHOUT_DEBUG, &VqMainView::OnMenuRun, &VqMainView::OnUpdateMenuRun},
        {ID_SUSPEND, &VqMainView::OnMenuBreak, &VqMainView::OnUpdateMenuBreak},
        {ID_STEP_INTO, &VqMainView::OnMenuStepInto, &VqMainView::OnUpdateMenuRun},
        {ID_STOP_TESTS, &VqMainView::OnMenuStop, &VqMainView::OnUpdateMenuStop},
        {ID_SHOW_EXEC_POINT, &VqMainView::OnMenuShowExecPoint, &VqMainView::OnUpdateMenuStop},
        {ID_START_RECORD, &VqMainView::OnStartRec, &VqMainView::OnUpdateMenuStartRecord},
        {ID_STOP_RECORD, &VqMainView::OnStopRec, &VqMainView::OnUpdateMenuStopRecord},
        {ID_TOGGLE_RECORD, &VqMainView::OnToggleRec, &VqMainView::OnUpdateToggleRec},
        // Breakpoints: the selected editor's, all of them, and the Breakpoints page's selection.
        {ID_TOGGLE_BREAKPOINT, &VqMainView::OnBreakpointCommand, &VqMainView::OnUpdateBreakpointToggleCommand},
        {ID_ENABLE_ALL_BPS, &VqMainView::OnBreakpointCommand, &VqMainView::OnUpdateBreakpointCommand},
        {ID_DISABLE_ALL_BPS, &VqMainView::OnBreakpointCommand, &VqMainView::OnUpdateBreakpointCommand},
        {ID_REMOVE_ALL_BPS, &VqMainView::OnBreakpointCommand, &VqMainView::OnUpdateBreakpointCommand},
        {ID_ENABLE_BREAKPOINT, &VqMainView::OnBreakpointViewCommand, &VqMainView::OnUpdateBreakpointViewCommand},
        {ID_DISABLE_BREAKPOINT, &VqMainView::OnBreakpointViewCommand, &VqMainView::OnUpdateBreakpointViewCommand},
        {ID_REMOVE_BREAKPOINT, &VqMainView::OnBreakpointViewCommand, &VqMainView::OnUpdateBreakpointViewCommand},
        {ID_VIEW_TOOLBAR, &VqMainView::OnViewToolbar, nullptr},
        {ID_VIEW_MESSAGES, &VqMainView::OnViewMessage, nullptr},
        {ID_SAVE_OUTPUT, &VqMainView::OnSaveOutput, nullptr},
        // Script documents.
        {wxID_NEW, &VqMainView::OnNew, nullptr},
        {wxID_OPEN, &VqMainView::OnOpen, nullptr},
        {wxID_SAVE, &VqMainView::OnSave, &VqMainView::OnUpdateSave},
        {wxID_SAVEAS, &VqMainView::OnSaveAs, &VqMainView::OnUpdateClose},
        {ID_SAVE_ALL, &VqMainView::OnSaveAll, nullptr},
        {wxID_CLOSE, &VqMainView::OnClose, &VqMainView::OnUpdateClose},
        {ID_CLOSE_ALL, &VqMainView::OnCloseAll, nullptr},
        {ID_VIEW_BREAKPOINTS, &VqMainView::OnViewBreakpoints, nullptr},
        // Project documents, and the Project pane's commands, which its tree decides.
        {ID_NEW_PROJECT, &VqMainView::OnNewProject, nullptr},
        {ID_OPEN_PROJECT, &VqMainView::OnOpenProject, nullptr},
        {ID_ADD_NEW_SCRIPT, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectViewCommand},
        {ID_ADD_EXISTING_SCRIPT, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectViewCommand},
        {ID_ADD_GROUP, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectViewCommand},
        {ID_ENABLE_ALL_SCRIPTS, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectViewCommand},
        {ID_ENABLE_ONLY, &VqMainView::OnProjectCommand, &VqMainView::OnUpdateProjectViewCommand},
        {ID_VIEW_PROJECT, &VqMainView::OnViewProject, nullptr},
        // Commands that nothing issues; kept so that a stray one is answered.
        {ID_VIEW_SCRIPT, &VqMainView::OnIgnoredCommand, nullptr},
        {ID_TEST_LEXER, &VqMainView::OnIgnoredCommand, nullptr},
        {wxID_HELP_CONTENTS, &VqMainView::OnIgnoredCommand, nullptr},
        {wxID_HELP_CONTEXT, &VqMainView::OnIgnoredCommand, nullptr},
    };
    // Either half of a row may be missing. wxID_UNDO binds just its update rule, wxID_EXIT just
    // its command, and an item without a rule keeps the enabled state it was created with.
    for (const CommandRow& row : commands) {
        if (row.command)
            Bind(wxEVT_MENU, row.command, this, row.id);
        if (row.update)
            Bind(wxEVT_UPDATE_UI, row.update, this, row.id);
    }
    // A loaded history can hold one more script than the add rule keeps: its last entry answers too.
    Bind(wxEVT_MENU, &VqMainView::OnMRUScript, this, ID_MRU_SCRIPT_FIRST, ID_MRU_SCRIPT_FIRST + 8);
    // Both notebooks send the same event types, and these events climb to the frame, so the id
    // keeps script pages apart from the dock pages bound further down.
    Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &VqMainView::OnNotebookPageClose, this, ID_SCRIPT_NOTEBOOK);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &VqMainView::OnScriptPageChanged, this, ID_SCRIPT_NOTEBOOK);
    Bind(VQ_UPDATE_SCRIPT_INFO, &VqMainView::OnScriptUpdateInfo, this);
    // No id is given, so the save-point events of every editor arrive here as they climb from the
    // page. Leaving and reaching the save point share a handler, which has to work out the
    // direction itself.
    Bind(wxEVT_STC_SAVEPOINTLEFT, &VqMainView::OnScriptSavePoint, this);
    Bind(wxEVT_STC_SAVEPOINTREACHED, &VqMainView::OnScriptSavePoint, this);
    Bind(VQ_REFRESH_CAPTION, &VqMainView::OnRefreshCaption, this);
    Bind(VQ_MESSAGE_VIEW_EVT, &VqMainView::OnAddMsg, this);
    Bind(VQ_PROJECT_EXEC_FINSHED, &VqMainView::OnProjectExecFinished, this);
    Bind(VQ_UPDATE_NOTIFY, &VqMainView::OnUpdateNotify, this);
    Bind(wxEVT_ACTIVATE, &VqMainView::OnFrameActivate, this);
    // A loaded history can hold one more than the add rule keeps: its last id is answered too.
    Bind(wxEVT_MENU, &VqMainView::OnMRUProject, this, ID_MRU_PROJECT_FIRST, ID_MRU_PROJECT_FIRST + 4);
    Bind(VQ_ENV_PROJECT_CLASS_LIST_CHANGE, &VqMainView::OnEnvProjectClassListChange, this);
    Bind(wxEVT_IDLE, &VqMainView::OnIdle, this);
    // Also the way out for the Exit command: OnQuit calls Close, which raises this event.
    Bind(wxEVT_CLOSE_WINDOW, &VqMainView::OnFrameClose, this);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &VqMainView::OnDock1PageChanged, this, ID_DOCK_NOTEBOOK);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &VqMainView::OnDock1PageClose, this, ID_DOCK_NOTEBOOK);
    Bind(VQ_FILECHANGE_NOTIFY, &VqMainView::OnFileChangeNotify, this);
}

namespace {

// Expects a real image index; PopulateMenubar filters out the negative ones before it calls.
wxBitmap menuBitmap(int image)
{
    // The About item shows the frame's icon.
    if (image == VQ_IMAGE_LOGO16A) {
        // An icon is a different type from a bitmap and cannot go into a menu item directly, so
        // its picture is copied over.
        wxBitmap bitmap;
        bitmap.CopyFromIcon(vqResource.getIcon(image));
        return bitmap;
    }
    return wxBitmap(vqResource.getImage(image));
}

} // namespace

// Builds the whole bar from the tables above and hands it to the caller, who has to install it. It
// also fills recentProjectsMenu and recentScriptsMenu, which point at submenus owned by this bar
// and are valid only as long as it lives.
wxMenuBar* VqMainView::PopulateMenubar()
{
    struct MenuTable {
        const wchar_t* title;
        const MenuRow* rows;
        // Carried along because the array becomes a plain pointer in rows and loses its length.
        size_t count;
    };
    const MenuTable menus[] = {
        {L"&File", fileMenu, WXSIZEOF(fileMenu)},       {L"&Edit", editMenu, WXSIZEOF(editMenu)},
        {L"&View", viewMenu, WXSIZEOF(viewMenu)},       {L"&Project", projectMenu, WXSIZEOF(projectMenu)},
        {L"&Run", runMenu, WXSIZEOF(runMenu)},          {L"&Help", helpMenu, WXSIZEOF(helpMenu)},
    };
    auto* bar = new wxMenuBar;
    for (const MenuTable& table : menus) {
        auto* menu = new wxMenu;
        for (size_t i = 0; i < table.count; ++i) {
            const MenuRow& row = table.rows[i];
            // The special ids are tested before the general case; otherwise a separator or a
            // recent-files row would be appended as a command with a meaningless id.
            if (row.id == 0) {
                menu->AppendSeparator();
            } else if (row.id == recentProjectsRow || row.id == recentScriptsRow) {
                wxFileHistory& history = row.id == recentProjectsRow ? recentProjects : recentScripts;
                auto* submenu = new wxMenu;
                // UseMenu registers the submenu so that files added later show up in it;
                // AddFilesToMenu below puts in the entries the history already holds. Without the
                // first the menu would go stale, without the second it would start empty. The
                // history does not own the submenu, its parent menu does.
                history.UseMenu(submenu);
                menu->AppendSubMenu(submenu, row.label, row.help);
                history.AddFilesToMenu(submenu);
                (row.id == recentProjectsRow ? recentProjectsMenu : recentScriptsMenu) = submenu;
            } else {
                // A row with image -1, such as Save As, passes the null bitmap and so never
                // reaches menuBitmap.
                appendMenuItem(*menu, row.id, row.label, row.help,
                               row.image >= 0 ? menuBitmap(row.image) : wxNullBitmap);
            }
        }
        // The bar takes ownership of the menu here, together with its items and submenus.
        bar->Append(menu, table.title);
    }
    return bar;
}

// Has to run before the first UI update reaches OnUpdateToggleRec, which uses toolBar through
// showRecordTool without testing it.
void VqMainView::PopulateToolbar()
{
    toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_NODIVIDER,
                            wxS("toolbar"));
    // One size holds for all tools and is taken from the New image, so the other images are
    // expected to match it. It is set before any tool is added.
    toolBar->SetToolBitmapSize(vqResource.getImage(VQ_IMAGE_NEW).GetSize());
    for (const ToolRow& row : tools) {
        if (row.id == 0)
            toolBar->AddSeparator();
        else
            toolBar->AddTool(row.id, row.label, wxBitmap(vqResource.getImage(row.image)), wxNullBitmap, row.kind,
                             row.shortHelp, row.longHelp);
    }
    // Must follow the last AddTool: tools added to a toolbar do not appear until it is realised.
    toolBar->Realize();
}

void VqMainView::OnQuit(wxCommandEvent&)
{
    // False means the close is not forced, so OnFrameClose may veto it when closeDocuments reports
    // that the user kept a document open.
    Close(false);
}

void VqMainView::OnEditNext(wxCommandEvent&)
{
    const int count = static_cast<int>(scriptNotebook->GetPageCount());
    // Wraps at the end: with three pages and the last one selected, (2 + 1) % 3 gives 0. The test
    // for more than one page also keeps the remainder from dividing by zero.
    if (count > 1)
        scriptNotebook->SetSelection((scriptNotebook->GetSelection() + 1) % count);
}

void VqMainView::OnEditPrev(wxCommandEvent&)
{
    const int count = static_cast<int>(scriptNotebook->GetPageCount());
    // The count is added before the subtraction because the remainder of a negative number is
    // negative in C++. From page 0 of three, (0 + 3 - 1) % 3 gives 2, where (0 - 1) % 3 would give
    // -1.
    if (count > 1)
        scriptNotebook->SetSelection((scriptNotebook->GetSelection() + count - 1) % count);
}

void VqMainView::OnMenuDefine(wxCommandEvent&)
{
    // The handler does not test for a project; it relies on OnUpdateProjectCommand, which disables
    // the item while none is open.
    VqDefinesDlg dialog(this);
    dialog.execute(predefines);
}

void VqMainView::OnMenuTerminate(wxCommandEvent&)
{
    // Marked before the stop, so that the end of the project sees it.
    execStoppedByUser = true;
    if (runner)
        runner->stop(VqRunnerBase::sfTerminate);
}

// Differs from OnMenuTerminate in two ways: it passes sfStop, the flag stopRunForChange also uses
// when an edit ends the run, and it leaves execStoppedByUser as it is.
void VqMainView::OnMenuStop(wxCommandEvent&)
{
    if (runner)
        runner->stop(VqRunnerBase::sfStop);
}

void VqMainView::OnMenuBreak(wxCommandEvent&)
{
    if (runner)
        runner->breakInto();
}

// Changes only how the button looks. ToggleTool sends no command event, so calling this from the
// recording handlers cannot lead back into OnToggleRec.
void VqMainView::showRecordTool(bool pressed)
{
    toolBar->ToggleTool(ID_TOGGLE_RECORD, pressed);
}

void VqMainView::OnStartRec(wxCommandEvent&)
{
    if (runner)
        runner->beginRec();
    // Shown as pressed at once, before the runner has confirmed anything. The next UI update sets
    // the button again from the runner's state, so it comes up if recording is not ready by then.
    showRecordTool(true);
}

void VqMainView::OnStopRec(wxCommandEvent&)
{
    if (runner)
        runner->stopRec();
    showRecordTool(false);
}

void VqMainView::OnToggleRec(wxCommandEvent& event)
{
    // The click has already flipped the button, so its look says nothing about what to do; the
    // runner's state decides. Any state but stRecordingReady, including no runner at all, takes
    // the start path.
    if (runnerState() == VqRunnerBase::stRecordingReady)
        OnStopRec(event);
    else
        OnStartRec(event);
}

// An empty body is enough: the event is not skipped, so it counts as handled and goes no further.
void VqMainView::OnIgnoredCommand(wxCommandEvent&)
{
}

void VqMainView::OnUpdateEditCmd(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

void VqMainView::OnUpdateProjectCommand(wxUpdateUIEvent& event)
{
    event.Enable(project != nullptr);
}

void VqMainView::OnUpdateSaveProject(wxUpdateUIEvent& event)
{
    // A new project can be saved even when nothing in it was modified, because newFlag alone
    // enables the command.
    event.Enable(project && (project->modifiedFlag || project->newFlag));
}

void VqMainView::OnUpdateSaveAsProject(wxUpdateUIEvent& event)
{
    event.Enable(project != nullptr);
}

void VqMainView::OnUpdateRunLaunch(wxUpdateUIEvent& event)
{
    // An exact match: once the runner moves past stProjectSet the command is disabled, so a second
    // launch cannot be asked for from the menu or toolbar.
    event.Enable(runnerState() == VqRunnerBase::stProjectSet);
}

void VqMainView::OnUpdateRunTerminate(wxUpdateUIEvent& event)
{
    // Relies on the numeric order of the runner states. A state added to the enumeration has to be
    // placed on the right side of stBeforeLaunching, or this command is enabled or disabled at the
    // wrong time.
    event.Enable(runnerState() > VqRunnerBase::stBeforeLaunching);
}

void VqMainView::OnUpdateMenuRun(wxUpdateUIEvent& event)
{
    // Asks the runner instead of comparing states here, so what counts as ready to run is decided
    // in one place for running, running without debugging and stepping. No runner means disabled.
    event.Enable(runner && runner->canRun());
}

void VqMainView::OnUpdateMenuBreak(wxUpdateUIEvent& event)
{
    event.Enable(runner && runner->canBreak());
}

void VqMainView::OnUpdateMenuStop(wxUpdateUIEvent& event)
{
    // Also decides Show Execution Point, which is thus offered exactly when a run can be stopped.
    event.Enable(runner && runner->canStop());
}

void VqMainView::OnUpdateMenuStartRecord(wxUpdateUIEvent& event)
{
    event.Enable(runner && runner->canStartRecord());
}

void VqMainView::OnUpdateMenuStopRecord(wxUpdateUIEvent& event)
{
    event.Enable(runnerState() == VqRunnerBase::stRecordingReady);
}

void VqMainView::OnUpdateToggleRec(wxUpdateUIEvent& event)
{
    // Read once, so that the enabled state and the pressed look set below rest on the same answer.
    const bool recording = runnerState() == VqRunnerBase::stRecordingReady;
    // The second half keeps the button usable during a recording whatever canStartRecord answers
    // then; otherwise it might not be possible to click it again to stop.
    event.Enable((runner && runner->canStartRecord()) || recording);
    // An update rule that also corrects the look: recording may begin or end through the menu or
    // in the runner, and this brings the button back in line with it on each UI update.
    showRecordTool(recording);
}
