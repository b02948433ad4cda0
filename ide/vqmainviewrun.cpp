// The frame as the runner's front end: its state, execution-position and recorded-text callbacks,
// the breakpoint commands, Show Execution Point and the scripts' process requests.
#include "ide/vqbpview.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocessrequesthandler.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

void VqMainView::bindRunBridge()
{
    // At most one is due: its handler reads whatever position is latest by then. It runs when the queue
    // has drained, since a script re-arms it as soon as it is read: queued, it would keep the queue from
    // ever draining, and input and repaints from ever coming.
    debugPosition.setNotify([this] {
        debugEventDue = true;
        wxWakeUpIdle();
    });
    Bind(wxEVT_IDLE, &VqMainView::OnIdleDebugPosition, this);
    Bind(VQ_DEBUG_EVT, &VqMainView::OnDebug, this);
    Bind(VQ_CLOSE_DEBUG_WINDOW, &VqMainView::OnCloseDebugWindow, this);
    Omrel::VQS::serveProcessRequests(*this);
    if (runner) {
        runner->execPositionCallback = &VqMainView::OnExecCallback;
        runner->recordCallback = &VqMainView::onRecord;
    }
}

void VqMainView::OnIdleDebugPosition(wxIdleEvent& event)
{
    event.Skip();
    if (!debugEventDue.exchange(false))
        return;
    wxCommandEvent debugEvent(VQ_DEBUG_EVT, 1);
    GetEventHandler()->ProcessEvent(debugEvent);
}

void VqMainView::unbindRunBridge()
{
    Omrel::VQS::setProcessRequestHandler(nullptr);
    debugPosition.setNotify(nullptr);
}

bool VqMainView::OnExecCallback(const wchar_t* file, int line, int position)
{
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    return mainView && mainView->debugPosition.reachStatement(file, line, position, mainView->breakpointManager);
}

void VqMainView::onRunnerStateChange()
{
    std::lock_guard<std::recursive_mutex> lock(mainViewLock);
    if (!mainView || !runner)
        return;
    const int state = runner->getState();
    if (state == VqRunnerBase::stBeforeLaunching) {
        mainView->execStoppedByUser = false;
        mainView->restartMessagesPending = true;
        mainView->messagesHoldARun = false;
    } else if ((state == VqRunnerBase::stRunning || state == VqRunnerBase::stSteppingInto ||
                state == VqRunnerBase::stSteppingOver) &&
               runner->restartFromFirst) {
        // A run started without a launch empties what an earlier run left: a stopped run ends no project,
        // so nothing else would. A step starts its run in its stepping state, never passing the running one.
        // A launch's own messages stay with the run that follows it.
        if (mainView->messagesHoldARun.exchange(true))
            mainView->restartMessagesPending = true;
    }
    if (state < VqRunnerBase::stRunning || state > VqRunnerBase::stRecordingReady) {
        // Now, not when the event below is handled: by then the next run may have entered its first line.
        mainView->debugPosition.forgetLastExec();
        wxCommandEvent event(VQ_CLOSE_DEBUG_WINDOW, mainView->GetId());
        event.SetEventObject(mainView);
        mainView->GetEventHandler()->AddPendingEvent(event);
    }
    // A break or a step changes the state on the script thread, which must not touch a window.
    if (wxIsMainThread())
        mainView->showRunnerState();
    else
        mainView->CallAfter(&VqMainView::showRunnerState);
}

void VqMainView::showRunnerState()
{
    refreshCaption();
    // Every launch, and the first change after the end of a project, starts an empty list.
    if (restartMessagesPending.exchange(false))
        restartMessages();
    // Every page, not only the selected one: text dropped on another page shown beside it is an edit too.
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i)))
            view->refreshReadOnly();
    if (projectView && projectView->tree)
        projectView->tree->readOnly = VqScriptView::runBlocksEdits();
    if (runner && runner->getState() == VqRunnerBase::stBreak) {
        // The break's position may have reached the main thread while the run still ran, and was hidden then.
        if (runner->debugMode)
            showDebugPosition();
        if (!IsActive())
            Raise();
    }
    // Last, over the pages and the tree as the change left them: the toolbars' own updates wait for the
    // main loop's next idle moment, which may not come until the user moves the mouse, while a menu
    // reads the state as it opens.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

bool VqMainView::getRunningPosition(wxString& file, int& position)
{
    // A debugging run reports each statement before it may stop there, so the last report is also where a
    // stopped script stands: its start, where the lexer would already be past the first word, and read
    // without touching a lexer that a script told to stop may still be moving.
    return runner && mainView && runner->debugMode && runner->isRunnigOrDebugging() &&
           mainView->debugPosition.peek(file, position);
}

void VqMainView::OnMenuShowExecPoint(wxCommandEvent&)
{
    wxString file;
    int position = 0;
    if (!getRunningPosition(file, position))
        return;
    viewScript(file, -1, 0, false);
    VqScriptView* view = findScriptPage(file);
    if (!view)
        return;
    view->SetFocus();
    view->GotoPos(view->correctPosToMultiByteLen(0, position));
}

void VqMainView::OnBreakpointCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_TOGGLE_BREAKPOINT:
        if (VqScriptView* view = getCurrentScriptView())
            view->OnBpToggle(event);
        break;
    case ID_ENABLE_ALL_BPS:
        breakpointManager.enableAll();
        break;
    case ID_DISABLE_ALL_BPS:
        breakpointManager.disableAll();
        break;
    case ID_REMOVE_ALL_BPS:
        if (wxMessageBox(wxS("Do you want to delete all breakpoints?"), wxS("Vanquil"), wxYES_NO | wxICON_QUESTION,
                         this) == wxYES)
            breakpointManager.removeAll();
        break;
    default:
        break;
    }
}

void VqMainView::OnBreakpointViewCommand(wxCommandEvent& event)
{
    if (breakpointView && breakpointView->listView)
        breakpointView->listView->ProcessWindowEventLocally(event);
}

void VqMainView::OnUpdateBreakpointToggleCommand(wxUpdateUIEvent& event)
{
    event.Enable(getCurrentScriptView() != nullptr);
}

void VqMainView::OnUpdateBreakpointCommand(wxUpdateUIEvent& event)
{
    event.Enable(!breakpointManager.getFiles().empty());
}

void VqMainView::OnUpdateBreakpointViewCommand(wxUpdateUIEvent& event)
{
    if (!breakpointView)
        event.Enable(false);
    else if (breakpointView->listView)
        breakpointView->listView->ProcessWindowEventLocally(event);
}

namespace {

// The recorded text on a line of its own above the caret's line; false when the bound of a script
// refused it, and the page is as it was.
bool insertRecorded(VqScriptView& view, const std::wstring& text)
{
    return view.editAsOneAction([&] {
        view.BeginUndoAction();
        view.GotoPos(view.PositionFromLine(view.GetCurrentLine()));
        view.AddText(wxS("\r\n"));
        view.GotoPos(view.PositionFromLine(view.GetCurrentLine() - 1));
        view.AddText(text);
        view.GotoPos(view.PositionFromLine(view.GetCurrentLine() + 1));
        view.EndUndoAction();
    });
}

} // namespace

void VqMainView::onRecord(std::wstring text)
{
    if (!mainView)
        return;
    // A page that cannot take the text leaves it to a new page, and the tester is told in a note that
    // is no part of the run that follows.
    const auto intoNewPage = [](VqScriptView* page, const wxString& why) {
        const VqUserMessage note(umtWarning, umcNotOfARun,
                                 "'" + getScriptName(page) + "' " + why + ": the recorded text goes into a new page.",
                                 nullptr, VqProjectNode());
        onUserMessage(&note);
        return mainView->openNewScriptView();
    };
    VqScriptView* view = mainView->getCurrentScriptView();
    if (!view)
        view = mainView->openNewScriptView();
    else if (view->GetReadOnly())
        view = intoNewPage(view, wxS("is read-only"));
    if (!view)
        return;
    if (!insertRecorded(*view, text)) {
        view = intoNewPage(view, wxString::Format(wxS("would hold more than %d MB of text as UTF-8"),
                                                  static_cast<int>(Omrel::VQS::maxScriptFileBytes / Omrel::VQS::mebibyte)));
        if (!view || !insertRecorded(*view, text))
            return;
    }
    view->EnsureCaretVisible();
}
