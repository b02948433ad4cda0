// The execution line of a debugging run: which editor shows the script thread's position, the page
// opened only to show it, and taking both away when the run ends.
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"

void VqMainView::OnDebug(wxCommandEvent&)
{
    showDebugPosition();
}

void VqMainView::showDebugPosition()
{
    wxString file;
    int line = -1;
    int position = -1;
    debugPosition.get(file, line, position);
    debugWindowKept = false;
    if (!runner) {
        hideDebugLine();
        return;
    }
    const int state = runner->getState();
    const bool stopped = state == VqRunnerBase::stBreak || state == VqRunnerBase::stSteppingInto ||
                         state == VqRunnerBase::stSteppingOver;
    // A position read after the run ended opens and selects nothing: the run's end closed its page already.
    if ((!prefs.animate && !stopped) || !runner->isRunnigOrDebugging()) {
        hideDebugLine();
        return;
    }
    VqScriptView* view = chooseDebugEditor(file);
    if (!view) {
        hideDebugLine();
        return;
    }
    if (!runner->isRunnigOrDebugging()) {
        hideDebugLine();
        view->SetFocus();
        return;
    }
    if (!debugLineFile.empty()) {
        VqScriptView* shown = findScriptPage(debugLineFile);
        if (shown && shown != view)
            shown->unsetDebugLine();
    }
    debugLineFile = file;
    view->setDebugLine(line, position);
    view->Update();
}

VqScriptView* VqMainView::chooseDebugEditor(const wxString& file)
{
    if (file.empty())
        return nullptr;
    const auto select = [this](VqScriptView* view) {
        scriptNotebook->SetSelection(static_cast<size_t>(scriptNotebook->GetPageIndex(view)));
        return view;
    };
    if (prefs.oneWindow && debugCurrWindow && !debugCurrWindow->GetModify()) {
        if (getScriptName(debugCurrWindow) == file)
            return select(debugCurrWindow);
        if (VqScriptView* open = findScriptPage(file))
            return select(open);
        if (!loadScript(debugCurrWindow, file, true))
            return nullptr;
        refreshScriptViewCaption(debugCurrWindow);
        return select(debugCurrWindow);
    }
    if (VqScriptView* open = findScriptPage(file)) {
        // Showing the page it opened again does not make it one the user opened.
        if (open != debugCurrWindow)
            debugCurrWindow = nullptr;
        return select(open);
    }
    debugCurrWindow = openScriptView(file, true);
    return debugCurrWindow;
}

void VqMainView::hideDebugLine()
{
    if (debugLineFile.empty())
        return;
    if (VqScriptView* view = findScriptPage(debugLineFile))
        view->unsetDebugLine();
    debugLineFile.clear();
}

void VqMainView::OnCloseDebugWindow(wxCommandEvent&)
{
    // The last run's line was forgotten at the state change itself: by now the next run may be on it.
    hideDebugLine();
    // Asked once when a run ends, not again at each of its further state changes: a cancelled question keeps
    // the page for the end of the next run that shows it. Those changes queued this event again, and the
    // question's loop handles it while the page may yet go.
    const wxRecursionGuard asking(debugWindowQuestion);
    if (asking.IsInside())
        return;
    if (debugCurrWindow && !debugWindowKept)
        debugWindowKept = !close(debugCurrWindow, true);
}
