/*
 * Builds the main window around one wxAuiManager, offers each command to the focused window before
 * the frame, and gives other code static functions for reaching the frame. The functions that
 * announce a change test mainView under mainViewLock and queue an event instead of acting, so the
 * work is done later by the event loop. The constructor publishes mainView first and hooks up the
 * runner and the script environment near its end. The destructor unhooks the environment, clears
 * mainView, and only then frees what the frame owns.
 */
#include "ide/vqmainview.h"

#include "ide/knowninputs.h"
#include "ide/vqbpview.h"
#include "ide/vqconfig.h"
#include "ide/vqmessageview.h"
#include "ide/vqnotebook.h"
#include "ide/vqresource.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqs/vqsenv.h"
#include "vqversion.h"

#include <wx/fileconf.h>
#include <wx/iconbndl.h>

#include <chrono>

DBG_UNIT_REGISTER()

VqMainView* VqMainView::mainView = nullptr;
std::recursive_mutex VqMainView::mainViewLock;


VqMainView::VqMainView(const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(nullptr, wxID_ANY, wxS("Vanquil"), pos, size, style)
{
    DBG_TRACE(L"VqMainView::VqMainView()");
    {
        // From here other threads may queue events on a frame that has no panes yet; nothing is
        // handled on their threads, the events wait for the event loop.
        std::lock_guard<std::recursive_mutex> lock(mainViewLock);
        mainView = this;
    }
    fileChangeNotifier = std::make_unique<VqFileChangeNotifier>(this);
    breakpointManager.setAnnouncer([](const wxString& file) { breakpointChanged(nullptr, file); });
    Bind(VQ_REFRESH_BP_EVT, &VqMainView::OnRefreshBp, this);
    bindAnalysis();
    // Once per program: a frame made again finds both in place.
    if (!vqResource.isInited()) {
        // The handlers come first because wxImage can decode PNG data only once its handler is
        // registered.
        wxInitAllImageHandlers();
        vqResource.init(vqPngImages, vqPngImageCount);
    }

    wxIconBundle icons;
    for (const int id : {VQ_IMAGE_LOGO16A, VQ_IMAGE_LOGO32A, VQ_IMAGE_LOGO48A, VQ_IMAGE_LOGO64A, VQ_IMAGE_LOGO256A})
        icons.AddIcon(vqResource.getIcon(id));
    SetIcons(icons);

    SetMinSize(wxSize(560, 460));
    if (style & wxMAXIMIZE)
        Maximize();
    auiManager.SetManagedWindow(this);
    useWindowsAsUpdateReceivers();

    const std::unique_ptr<wxFileConfig> config = openConfig();
    config->SetPath(wxS("/ProjectsMRU"));
    recentProjects.Load(*config);
    config->SetPath(wxS("/ScriptsMRU"));
    recentScripts.Load(*config);
    // Back to the root, because the later reads of Build and Desktop/Layout use relative keys and
    // would otherwise look inside ScriptsMRU.
    config->SetPath(wxS("/"));

    CreateStatusBar(static_cast<int>(statusWidths.size()));
    SetStatusWidths(static_cast<int>(statusWidths.size()), statusWidths.data());

    SetMenuBar(PopulateMenubar());
    PopulateToolbar();
    bindCommandTable();
    auiManager.AddPane(toolBar, wxAuiPaneInfo()
                                    .Name(wxS("toolbar"))
                                    .Caption(wxS("Main Toolbar"))
                                    .ToolbarPane()
                                    .Top()
                                    .Layer(10)
                                    .LeftDockable(false)
                                    .RightDockable(false));

    scriptNotebook = new VqNotebook(this, ID_SCRIPT_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                    (wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON) & ~wxBORDER_MASK);
    auiManager.AddPane(scriptNotebook, wxAuiPaneInfo()
                                           .Name(wxS("scriptview"))
                                           .CenterPane()
                                           .PaneBorder(false)
                                           .MinSize(40, 40));
    createProjectPane();

    dockNotebook = new wxAuiNotebook(this, ID_DOCK_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                     (wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_BOTTOM) & ~(wxAUI_NB_TOP | wxBORDER_MASK));
    if (VqMessageView::readConfig(config.get())) {
        messageView = new VqMessageView(dockNotebook, &userMessages);
        dockNotebook->AddPage(messageView, wxS("Messages"), false);
    }
    if (VqBreakpointView::readConfig(config.get())) {
        breakpointView = createBreakpointView();
        dockNotebook->AddPage(breakpointView, wxS("Breakpoints"), false);
    }
    // The pane is added even when neither view was open, only hidden, so that a page added later
    // has a place and a saved layout finds the name dock1.
    auiManager.AddPane(dockNotebook, wxAuiPaneInfo()
                                         .Name(wxS("dock1"))
                                         .Caption(wxEmptyString)
                                         .Bottom()
                                         .Layer(1)
                                         .BestSize(300, 200)
                                         .MinSize(100, 100)
                                         .CaptionVisible(true)
                                         .CloseButton(true)
                                         .PaneBorder(false)
                                         .Show(dockNotebook->GetPageCount() > 0));

    DBG_TRACE(L"Reading configuration.");
    // A layout is restored only if the same build wrote it; a missing number reads as 0. This must
    // follow the AddPane calls, since LoadPerspective matches saved entries to existing panes by
    // name. The toolbar and the script area are then shown again, because a saved layout may hold
    // them as hidden.
    if (readInt(*config, L"Build", 0) == VQ_BUILD_NUMBER) {
        const wxString layout = readText(*config, L"Desktop/Layout", wxEmptyString);
        if (!layout.empty()) {
            auiManager.LoadPerspective(layout, true);
            auiManager.GetPane(wxS("toolbar")).Show();
            auiManager.GetPane(wxS("scriptview")).Show();
        }
    }

    constructed = true;
    refreshCaption();
    auiManager.Update();
    if (runner) {
        runner->stateChangeCallback = &VqMainView::onRunnerStateChange;
        runner->userMessageCallback = &VqMainView::onUserMessage;
    }
    Omrel::VQS::vqsEnv.projectClassListChanged = &VqMainView::onEnvProjectClassListChange;
    Omrel::VQS::vqsEnv.cacheRefusal = &VqMainView::classCacheRefusal;
    bindRunBridge();
    restartMessages();
    DBG_TRACE(L"VqMainView::VqMainView() finished");
}

// The order matters: hooks are cleared first, then mainView, so late callers find null under the
// lock instead of a half-destroyed frame. Messages, provider and project are freed last.
VqMainView::~VqMainView()
{
    unbindAnalysis();
    Omrel::VQS::vqsEnv.projectClassListChanged = nullptr;
    Omrel::VQS::vqsEnv.cacheRefusal = nullptr;
    unbindRunBridge();
    {
        // From here no entry point and no runner callback reaches this frame.
        std::lock_guard<std::recursive_mutex> lock(mainViewLock);
        mainView = nullptr;
    }
    deleteUpdateThread();
    // The callback runs on the script thread too: it is cleared only once that thread is gone.
    // A script that will not stop keeps the callback, which now finds no frame.
    if (runner && runner->scriptThread.waitFor(std::chrono::milliseconds(0))) {
        runner->stateChangeCallback = nullptr;
        runner->userMessageCallback = nullptr;
        runner->execPositionCallback = nullptr;
        runner->recordCallback = nullptr;
    }
    // wxAuiManager has hooked itself into the frame's event handling and must be detached before
    // the frame is destroyed.
    auiManager.UnInit();
    for (const VqUserMessage* message : userMessages)
        delete message;
    // The runner must not keep walking a provider that goes with this frame.
    if (runner && projectDP && runner->projectProvider == projectDP)
        runner->setProject(nullptr);
    delete projectDP;
    delete project;
}

// A command goes to the focused descendant first. If nothing there handles it, wxWidgets passes it
// up the parents and it arrives here again with the same type and id; the guard then returns
// false, which ends that inner trip, and the outer call hands the event to wxFrame once.
// Child-focus events count as command events in wxWidgets but only report a focus change, so they
// are not forwarded.
bool VqMainView::ProcessEvent(wxEvent& event)
{
    if (event.IsCommandEvent() && event.GetEventType() != wxEVT_CHILD_FOCUS) {
        // Type and id as a pair: an unrelated command whose id is 0 is never taken for the one in flight.
        if (event.GetEventType() == forwardedType && event.GetId() == forwardedId)
            return false;
        forwardedType = event.GetEventType();
        forwardedId = event.GetId();
        wxWindow* focus = FindFocus();
        const bool handled = focus && focus != this && IsDescendant(focus) &&
                             focus->GetEventHandler()->ProcessEvent(event);
        // Cleared before the frame's own handling, so that the same command can be forwarded again
        // next time.
        forwardedType = wxEVT_NULL;
        forwardedId = 0;
        if (handled)
            return true;
    }
    return wxFrame::ProcessEvent(event);
}

// Holding the lock over both the test and the queueing keeps the destructor from clearing mainView
// in between. AddPendingEvent stores a clone, so the caller's event may be a local variable.
void VqMainView::postToMainView(wxEvent& event)
{
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    if (mainView)
        mainView->GetEventHandler()->AddPendingEvent(event);
}

void VqMainView::processEvent(wxCommandEvent& event)
{
    postToMainView(event);
}

void VqMainView::breakpointChanged(wxWindow* window, wxString file)
{
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    if (!mainView)
        return;
    wxCommandEvent event(VQ_REFRESH_BP_EVT, mainView->GetId());
    event.SetString(file);
    // The client data is null when the breakpoint manager's announcer made the call, otherwise the
    // window the caller passed.
    event.SetClientData(window);
    mainView->GetEventHandler()->AddPendingEvent(event);
}

void VqMainView::onEnvProjectClassListChange()
{
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    if (!mainView)
        return;
    wxCommandEvent event(VQ_ENV_PROJECT_CLASS_LIST_CHANGE, mainView->GetId());
    mainView->GetEventHandler()->AddPendingEvent(event);
}

std::wstring VqMainView::classCacheRefusal(const std::wstring& cachePath)
{
    return knownInputReadThrough(wxS("the class cache"), cachePath).ToStdWstring();
}

void VqMainView::OnScriptViewUpdateInfo(wxObject* userData)
{
    auto* frame = dynamic_cast<VqMainView*>(userData);
    if (!frame)
        return;
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    // Only the living frame: user data may outlive it in an editor being torn down.
    if (frame != mainView)
        return;
    // The id is 1, not the frame's own id as in the breakpoint event, so a handler bound to a
    // single id has to match that.
    wxCommandEvent event(VQ_UPDATE_SCRIPT_INFO, 1);
    frame->GetEventHandler()->AddPendingEvent(event);
}

wxString VqMainView::projectFolder() const
{
    return project ? wxFileName(project->getFileName()).GetPath() : wxString();
}

void VqMainView::OnViewToolbar(wxCommandEvent&)
{
    auiManager.GetPane(wxS("toolbar")).Show();
    auiManager.Update();
}

// The page must already be in the dock notebook: for a stranger GetPageIndex gives -1, which the
// cast turns into a huge index.
void VqMainView::showDockPage(wxWindow* page)
{
    // The pane first: its close box may have hidden it, with every page still inside.
    auiManager.GetPane(dockNotebook).Show().BestSize(180, 180);
    dockNotebook->SetSelection(static_cast<size_t>(dockNotebook->GetPageIndex(page)));
    auiManager.Update();
    page->SetFocus();
}

void VqMainView::OnDock1PageChanged(wxAuiNotebookEvent& event)
{
    auto* notebook = wxDynamicCast(event.GetEventObject(), wxAuiNotebook);
    // An emptied notebook has selection -1 and no page text to read, so the caption stays as it
    // was.
    if (!notebook || notebook->GetSelection() < 0)
        return;
    auiManager.GetPane(notebook).Caption(notebook->GetPageText(notebook->GetSelection()));
    auiManager.Update();
}

void VqMainView::OnDock1PageClose(wxAuiNotebookEvent& event)
{
    auto* notebook = wxDynamicCast(event.GetEventObject(), wxAuiNotebook);
    const int page = event.GetSelection();
    // The notebook destroys the page after this event, so the member that points to it is reset
    // now; other code can then see from the null that the view is closed.
    if (notebook && page >= 0 && static_cast<size_t>(page) < notebook->GetPageCount()) {
        if (notebook->GetPage(page) == messageView)
            messageView = nullptr;
        if (notebook->GetPage(page) == breakpointView)
            breakpointView = nullptr;
    }
    event.Skip();
}

void VqMainView::OnFrameActivate(wxActivateEvent& event)
{
    // Skipping lets wxWidgets' own activation handling run as well.
    event.Skip();
}

// Just one trailing star is dropped, and only from the page's side: a page reading "a*" matches
// the label "a", while the label "a*" does not match it. Letter case counts.
bool isLabelExist(VqNotebook* notebook, wxString label)
{
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        wxString text = notebook->GetPageText(i);
        if (!text.empty() && text.Last() == '*')
            text.RemoveLast();
        if (text == label)
            return true;
    }
    return false;
}
