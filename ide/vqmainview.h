#pragma once
// The IDE's one main frame: docking panes, menus, toolbar, status bar and the routing of commands
// to the focused window. Its members are shared by the files that hold its concerns:
// vqmainview.cpp (construction, panes, routing, entry points), vqmainviewcommands.cpp (event types,
// menus, toolbar, the command table and its enable rules), vqmainviewcaption.cpp (caption, About),
// vqmainviewoptions.cpp (preferences, project options, the new-version notice),
// vqmainviewdocuments.cpp (opening, showing, renaming and closing scripts), vqmainviewsave.cpp
// (new scripts, saving, page captions, the status bar's editor fields), vqmainviewproject.cpp
// (the project and its pane), vqmainviewworkspace.cpp (the project desktop file),
// vqmainviewstart.cpp (the first idle moment), vqmainviewclose.cpp (closing the window),
// vqmainviewrun.cpp (the runner's front end: states, execution position, breakpoints, recording,
// process requests), vqmainviewdebug.cpp (the execution line and the page opened to show it).
// vqmainviewruncommands.cpp starts, resumes and steps runs and launches the application.

#include "ide/engineedit.h"
#include "ide/vqbp.h"
#include "ide/vqdebugposition.h"
#include "omrellib/_vector.h"
#include "vqusrmsg.h"

#include <wx/aui/aui.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/recguard.h>
#include <wx/toolbar.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class VqBreakpointView;
class VqFileChangeNotifier;
class VqMessageView;
class VqNotebook;
class VqResultsView;
class VqProject;
class VqProjectDPBase;
class VqProjectView;
class VqScriptChangedEvent;
class VqScriptView;
class wxStyledTextEvent;

// One project-global variable predefined for the scripts.
struct VqPredefineVariable {
    std::wstring name;
    std::wstring value;
};
using VqPredefines = Omrel::Containers::Vector<VqPredefineVariable>;

// The frame's custom events, allocated at program start in this order.
wxDECLARE_EVENT(VQ_DEBUG_EVT, wxCommandEvent);
wxDECLARE_EVENT(VQ_REFRESH_BP_EVT, wxCommandEvent);
wxDECLARE_EVENT(VQ_MESSAGE_VIEW_EVT, wxCommandEvent);
wxDECLARE_EVENT(VQ_UPDATE_SCRIPT_INFO, wxCommandEvent);
wxDECLARE_EVENT(VQ_REFRESH_CAPTION, wxCommandEvent);
wxDECLARE_EVENT(VQ_CLOSE_DEBUG_WINDOW, wxCommandEvent);
wxDECLARE_EVENT(VQ_PROJECT_EXEC_FINSHED, wxCommandEvent);
wxDECLARE_EVENT(VQ_ENV_PROJECT_CLASS_LIST_CHANGE, wxCommandEvent);

// The IDE's own command and window ids.
enum VqCommandId : int {
    ID_SCRIPT_NOTEBOOK = 6000,
    ID_DOCK_NOTEBOOK = 6001,
    ID_MSG_SHOW_TIME = 6002,
    ID_MSG_SHOW_LOCATION = 6003,
    ID_MSG_FILTER = 6004,
    ID_NEW_PROJECT = 6008,
    ID_OPEN_PROJECT = 6009,
    ID_SAVE_PROJECT = 6010,
    ID_SAVE_AS_PROJECT = 6011,
    ID_SAVE_ALL = 6012,
    ID_CLOSE_ALL = 6013,
    ID_SAVE_OUTPUT = 6014,
    ID_MRU_PROJECT_FIRST = 6015,
    ID_MRU_SCRIPT_FIRST = 6020,
    ID_GOTO_LINE = 6029,
    ID_CLEAR_ALL = 6030,
    ID_EDIT_NEXT = 6031,
    ID_EDIT_PREV = 6032,
    ID_PROJECT_OPTIONS = 6033,
    ID_ADD_GROUP = 6034,
    ID_ADD_NEW_SCRIPT = 6035,
    ID_ADD_EXISTING_SCRIPT = 6036,
    ID_ENABLE_ALL_SCRIPTS = 6044,
    ID_ENABLE_ONLY = 6045,
    ID_LAUNCH = 6046,
    ID_TERMINATE = 6047,
    ID_DEFINE = 6048,
    ID_RUN_WITHOUT_DEBUG = 6049,
    ID_RUN_TESTS = 6050,
    ID_SUSPEND = 6051,
    ID_STEP_INTO = 6052,
    ID_STOP_TESTS = 6054,
    ID_SHOW_EXEC_POINT = 6055,
    ID_START_RECORD = 6056,
    ID_STOP_RECORD = 6057,
    ID_TOGGLE_RECORD = 6058,
    ID_TOGGLE_BREAKPOINT = 6059,
    ID_ENABLE_BREAKPOINT = 6060,
    ID_DISABLE_BREAKPOINT = 6061,
    ID_REMOVE_BREAKPOINT = 6062,
    ID_ENABLE_ALL_BPS = 6063,
    ID_DISABLE_ALL_BPS = 6064,
    ID_REMOVE_ALL_BPS = 6065,
    ID_VIEW_PROJECT = 6066,
    ID_VIEW_SCRIPT = 6067,
    ID_VIEW_MESSAGES = 6068,
    ID_VIEW_BREAKPOINTS = 6069,
    ID_VIEW_TOOLBAR = 6070,
    ID_TOGGLE_BOOKMARK_FIRST = 6072,  // to 6081, bookmarks 0 to 9
    ID_GOTO_BOOKMARK_FIRST = 6082,    // to 6091
    ID_TEST_LEXER = 6093,
};

class VqMainView : public wxFrame {
public:
    VqMainView(const wxPoint& pos, const wxSize& size, long style);
    ~VqMainView() override;

    bool ProcessEvent(wxEvent& event) override;

    // Static entry points: they only queue events on the frame, from any thread, and do nothing
    // while no frame exists.
    static void processEvent(wxCommandEvent& event);
    static void breakpointChanged(wxWindow* window, wxString file);
    static void onEnvProjectClassListChange();
    // Why the run may not replace the class cache at this path: a file the IDE read goes through it.
    static std::wstring classCacheRefusal(const std::wstring& cachePath);
    static void OnScriptViewUpdateInfo(wxObject* userData);
    // The runner's state-change callback, on the thread that changed the state; window work goes to
    // the main thread.
    static void onRunnerStateChange();
    // The runner's user-message callback, on any thread: queues a copy for the main thread.
    static void onUserMessage(const VqUserMessage* message);

    // Empties queue and list; off the main thread it only asks the main thread to, and the caller
    // holds the frame's lock.
    void restartMessages();
    // Writes the message list as an XML report; false after the failure box was shown.
    bool saveMessages(const wxString& path);
    // Script documents. Paths are made absolute and compared exactly, letter case included.
    // A file handed over by the system or the command line: a project or a script.
    void openFile(const wxString& path);
    bool openProject(wxString path, bool showErrors, bool askToSave);
    // Selects the script's page, or loads the file into a new one; null when it cannot be read.
    VqScriptView* openScriptView(wxString path, bool showErrors);
    // Into the given editor, or a new page when it is null; null when the file cannot be read.
    VqScriptView* loadScript(VqScriptView* view, wxString path, bool showErrors);
    // Shows a script with its caret on the 0-based line at the 1-based column (a negative line
    // leaves the caret); an empty path focuses the current script page. The one entry point of
    // every "go to script".
    void viewScript(const wxString& path, int line, int column, bool reload);
    static void OnScriptViewCallBack(wxObject* userData, const wxString& path, int line, bool reload);
    static void OnScriptRenameCallBack(wxObject* userData, const wxString& oldPath, const wxString& newPath);
    // Follows a script file to its new name; the editor that shows it.
    VqScriptView* OnScriptRename(const wxString& oldPath, const wxString& newPath);
    VqScriptView* openNewScriptView();
    [[nodiscard]] bool save(VqScriptView* view);
    [[nodiscard]] bool saveAs(VqScriptView* view, const wxString& name);
    // Asks about unsaved changes first; false when the user cancelled or the save failed.
    [[nodiscard]] bool close(VqScriptView* view, bool deletePage);
    // False at the first failed or cancelled save.
    [[nodiscard]] bool saveAll();
    // Closes the pages from the last, then the project; false at the first refused close, the pages
    // before it open, and without closing anything while a script that a stop left running still runs.
    [[nodiscard]] bool closeAll(bool noAsk);
    // closeAll whatever still runs, as the program's exit does: that script is left behind.
    [[nodiscard]] bool closeDocuments(bool noAsk);
    void refreshScriptViewCaption(VqScriptView* view);
    // The selected page when it is a script editor.
    VqScriptView* getCurrentScriptView();
    void closeResultsPage();
    // Gives the engine the script's text; false when a running script could not follow.
    bool synchronizeSourceProvider(const wxString& path, const wxString& text);
    // The open project's folder; empty without a project or before it was saved.
    wxString projectFolder() const;

    // The window caption from the project and the runner state; posts itself off the main thread.
    void refreshCaption();
    static wxString captionText(const VqProject* project, int runnerState, bool haveRunner);

    // The name a script is known by everywhere: its path, or a never-saved page's caption
    // without its modified mark; empty when the editor is no page of the notebook.
    static wxString getScriptName(VqScriptView* view);
    // The file and character offset of the statement a debugging run last reported, running or stopped;
    // false outside a debugging run.
    static bool getRunningPosition(wxString& file, int& position);
    // The editor page of a script, by the name it is known by, compared exactly; null when none.
    VqScriptView* findScriptPage(const wxString& name);
    // Opens the help book on a script-language word; main thread only.
    static void showHelp(const wxString& word);

    static VqMainView* mainView;
    // Insert or overtype, shared by every editor.
    static bool overtypeMode;
    VqBreakpointManager breakpointManager;

    wxAuiManager auiManager;
    bool constructed = false;
    VqNotebook* scriptNotebook = nullptr;
    wxAuiNotebook* dockNotebook = nullptr;
    wxToolBar* toolBar = nullptr;
    VqProject* project = nullptr;        // owned
    VqProjectDPBase* projectDP = nullptr;  // owned
    int newScriptCounter = 0;
    wxFileHistory recentProjects{5, ID_MRU_PROJECT_FIRST};
    wxFileHistory recentScripts{9, ID_MRU_SCRIPT_FIRST};
    VqPredefines predefines;
    // Also set by the runner's state-change callback, which may run on the script thread.
    std::atomic<bool> execStoppedByUser{false};
    std::atomic<bool> restartMessagesPending{false};
    std::atomic<bool> messagesHoldARun{false};  // since the last launch
    VqUserMessageList userMessages;  // owns its messages
    VqUserMessageQueue userMessageQueue;
    VqMessageView* messageView = nullptr;
    VqResultsView* resultsView = nullptr;  // a page of the script notebook, which owns it
    VqBreakpointView* breakpointView = nullptr;  // a page of the dock notebook, which owns it
    // The folders of the open scripts, each as often as pages show a file of it.
    std::unique_ptr<VqFileChangeNotifier> fileChangeNotifier;
    bool startupPending = true;

    wxMenu* recentProjectsMenu = nullptr;
    wxMenu* recentScriptsMenu = nullptr;

    // Project documents.
    [[nodiscard]] bool saveProject();
    [[nodiscard]] bool closeProject(bool force);
    // Writes the open project's desktop file whole; false after the failure was reported (once a project).
    bool saveProjectWorkspace();
    void restoreProjectWorkspace();
    void openLastOpenedProject();
    static void OnProjectRenameCallBack(wxObject* userData, const wxString& previousPath);
    VqProjectView* projectView = nullptr;
    // A failed desktop-file write was shown for the open project: closing all and exit do not repeat it.
    bool workspaceFailureShown = false;
    // Adds the files the IDE reads for the open project, as they are on disk now, to those that its
    // writes of the preferences and the desktop file may not reach.
    void noteKnownInputs();

    // The runner's front end (vqmainviewrun.cpp).
    // The runner's execution-position callback, on the script thread of a debugging run; true at a
    // breakpoint, where the script thread breaks.
    static bool OnExecCallback(const wchar_t* file, int line, int position);
    // The runner's recorded-text callback, main thread: the text goes above the current editor's caret
    // line, or into a new editor when the selected page is none.
    static void onRecord(std::wstring text);
    VqDebugPosition debugPosition;
    std::atomic<bool> debugEventDue{false};  // set by the script thread, taken at the next idle moment

    // The execution line (vqmainviewdebug.cpp).
    // Removes the execution line from the editor that shows it.
    void hideDebugLine();
    wxString debugLineFile;  // the script whose editor shows the execution line
    // The page opened only to show the execution line, closed when the run ends; null when none.
    VqScriptView* debugCurrWindow = nullptr;
    // Its user refused to close it at the end of the last run that showed it.
    bool debugWindowKept = false;
    wxRecursionGuardFlag debugWindowQuestion = 0;  // whether the question about closing it is open

    // Starting, resuming and stepping runs, and launching (vqmainviewruncommands.cpp).
    // A fresh run's sources: every editor's current text under its script name, and the project's
    // predefined globals; false after a box when the engine still holds texts in use.
    [[nodiscard]] bool prepareVqsForRun();

    // Outside changes to open files (vqmainviewfilechange.cpp): the watcher reports changed folders.
    struct FileChangeAnswers {
        bool yesToAll = false;
        bool noToAll = false;
    };
    void OnFileChangeNotify(wxThreadEvent& event);
    // Asks to reload the project when its file in the folder changed; true when the answer was Yes.
    bool reloadChangedProject(const wxFileName& folder);
    void reloadChangedScripts(const wxFileName& folder, FileChangeAnswers& answers);
    // Reads the file again into the editor and gives the text to the engine; a failure is shown.
    void reloadScript(VqScriptView* view);
    // Set while a report is handled: its questions' modal loops let further reports in.
    bool handlingFileChanges = false;
    // Folders reported while one was handled, in order of arrival, each once.
    std::vector<wxFileName> pendingFileChanges;

private:
    // The status bar's fields: the help texts, one unused, the caret's line and column, the insert mode.
    static constexpr std::array<int, 5> statusWidths{-1, 60, 60, 60, 50};
    std::array<int, 5> shownStatusWidths = statusWidths;
    // A field as wide as its widest text needs, and never narrower than its own width.
    void fitStatusField(int field, const wxString& widest);
    void createProjectPane();
    void makeProjectCurrent(VqProject* newProject);
    void showStartPage();
    void writeDesktopSettings(const wxString& lastProject);
    void OnNewProject(wxCommandEvent& event);
    void OnOpenProject(wxCommandEvent& event);
    void OnMRUProject(wxCommandEvent& event);
    void OnSaveProject(wxCommandEvent& event);
    void OnSaveAsProject(wxCommandEvent& event);
    void OnViewProject(wxCommandEvent& event);
    void OnEnvProjectClassListChange(wxCommandEvent& event);
    void OnUpdateProjectViewCommand(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnFrameClose(wxCloseEvent& event);

    wxMenuBar* PopulateMenubar();
    void PopulateToolbar();
    void bindCommandTable();
    static void postToMainView(wxEvent& event);

    // Command handlers of this window's share; later issues add theirs to the command table.
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnEditNext(wxCommandEvent& event);
    void OnEditPrev(wxCommandEvent& event);
    void OnMenuDefine(wxCommandEvent& event);
    void OnMenuTerminate(wxCommandEvent& event);
    void OnMenuStop(wxCommandEvent& event);
    void OnMenuBreak(wxCommandEvent& event);
    void OnStartRec(wxCommandEvent& event);
    void OnStopRec(wxCommandEvent& event);
    void OnToggleRec(wxCommandEvent& event);
    void OnViewToolbar(wxCommandEvent& event);
    void OnIgnoredCommand(wxCommandEvent& event);
    void OnRefreshCaption(wxCommandEvent& event);
    void OnViewMessage(wxCommandEvent& event);
    void OnAddMsg(wxCommandEvent& event);
    void OnSaveOutput(wxCommandEvent& event);
    void OnProjectExecFinished(wxCommandEvent& event);
    void OnRefreshBp(wxCommandEvent& event);
    void OnAnalizeEnd(wxThreadEvent& event);
    void OnScriptChanged(VqScriptChangedEvent& event);
    // What the engine's copy of a script did with an edit of its page: took it, refused it, or held
    // another text than the one edited.
    EngineEdit passEditToEngine(VqScriptView& view, const std::wstring& name, const TextReplacement& edit);
    // An edit the stopped script cannot follow: endRunForChange stops the run with a message,
    // askAboutChange lets the user choose between that and taking back the edits from the refused one on.
    void endRunForChange(VqScriptView& view, const std::wstring& name);
    void askAboutChange(VqScriptView& view, const std::wstring& name, int refusedSerial);
    // Stops the run with reason 1 and drops the engine's copy of the script; false when a script that
    // did not stop in time still reads it.
    bool stopRunForChange(const std::wstring& name);
    // While a script that a stop left running may still use the engine's copy of a script, a change of
    // its page does not reach the copy, which then takes the page's text at the page's first change once
    // that script has ended, or at the next run's start. Nothing is asked: no run is under way. True when
    // the copy stays behind so.
    bool keepCopyBehind(const std::wstring& name);
    std::set<std::wstring> copiesBehindPages;
    void bindAnalysis();
    void unbindAnalysis();
    void OnUpdateNotify(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnProjectCommand(wxCommandEvent& event);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnMRUScript(wxCommandEvent& event);
    void OnNotebookPageClose(wxAuiNotebookEvent& event);
    void OnScriptPageChanged(wxAuiNotebookEvent& event);
    void OnScriptUpdateInfo(wxCommandEvent& event);
    // Any editor's text became modified or saved: its page's mark follows, selected or not.
    void OnScriptSavePoint(wxStyledTextEvent& event);
    void OnViewBreakpoints(wxCommandEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnUpdateClose(wxUpdateUIEvent& event);
    VqScriptView* createScriptView();
    VqBreakpointView* createBreakpointView();
    // Shows the dock pane, even when closed, with the page selected and focused.
    void showDockPage(wxWindow* page);
    // Moves the page's share of a folder watch from one file's folder to another's; either may be empty.
    void moveFolderWatch(const wxString& oldPath, const wxString& newPath);
    // A failed file operation's box: the sentence, then the system's reason or else the detail.
    void showFileError(const wxString& sentence, unsigned long code, const wxString& detail);

    void OnUpdateEditCmd(wxUpdateUIEvent& event);
    void OnUpdateProjectCommand(wxUpdateUIEvent& event);
    void OnUpdateSaveProject(wxUpdateUIEvent& event);
    void OnUpdateSaveAsProject(wxUpdateUIEvent& event);
    void OnUpdateRunLaunch(wxUpdateUIEvent& event);
    void OnUpdateRunTerminate(wxUpdateUIEvent& event);
    void OnUpdateMenuRun(wxUpdateUIEvent& event);
    void OnUpdateMenuBreak(wxUpdateUIEvent& event);
    void OnUpdateMenuStop(wxUpdateUIEvent& event);
    void OnUpdateMenuStartRecord(wxUpdateUIEvent& event);
    void OnUpdateMenuStopRecord(wxUpdateUIEvent& event);
    void OnUpdateToggleRec(wxUpdateUIEvent& event);

    void OnDock1PageChanged(wxAuiNotebookEvent& event);
    void OnDock1PageClose(wxAuiNotebookEvent& event);
    void OnFrameActivate(wxActivateEvent& event);

    void showRecordTool(bool pressed);

    // The runner's front end.
    void bindRunBridge();
    void OnIdleDebugPosition(wxIdleEvent& event);
    void unbindRunBridge();
    // The window work of a runner state change, main thread.
    void showRunnerState();
    void OnDebug(wxCommandEvent& event);
    // Shows the latest execution position as the run's state and the preferences ask.
    void showDebugPosition();
    // The editor that shows the script at the execution position, selected; null when none can.
    VqScriptView* chooseDebugEditor(const wxString& file);
    void OnCloseDebugWindow(wxCommandEvent& event);
    void OnBreakpointCommand(wxCommandEvent& event);
    void OnBreakpointViewCommand(wxCommandEvent& event);
    void OnMenuShowExecPoint(wxCommandEvent& event);
    void OnUpdateBreakpointToggleCommand(wxUpdateUIEvent& event);
    void OnUpdateBreakpointCommand(wxUpdateUIEvent& event);
    void OnUpdateBreakpointViewCommand(wxUpdateUIEvent& event);
    // The message list as the HTML results page, through a temporary report; false after a box.
    bool writeResultsPage(wxMemoryOutputStream& html);

    enum class RunCommand { debug, withoutDebugging, stepInto };
    // A fresh run is saved when the preferences ask and prepared; a run stopped at a break goes on.
    void startRun(RunCommand command);
    void OnMenuDebug(wxCommandEvent& event);
    void OnMenuRun(wxCommandEvent& event);
    void OnMenuStepInto(wxCommandEvent& event);
    void OnMenuLaunch(wxCommandEvent& event);

    // The command event being offered to the focused window: the guard against it coming back.
    wxEventType forwardedType = wxEVT_NULL;
    int forwardedId = 0;

    // Recursive: the script thread holds it through the breakpoint test, which may announce a change.
    static std::recursive_mutex mainViewLock;
};

// Whether some page of the notebook has this label, once a trailing modified mark is dropped.
bool isLabelExist(VqNotebook* notebook, wxString label);
// Puts a path first in a recent list, which then keeps one entry less than it can hold.
void addToRecentList(wxFileHistory& history, const wxString& path);
