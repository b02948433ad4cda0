// The frame's side of the background analysis and of edits while a script stands still: an edit
// reaches the engine's copy of the script, or stops the run, or is taken back, or while nothing runs
// the copy gives way to the page's text; each finished analysis goes to the editor of its script.
#include "ide/analysethread.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqssourceprovider.h"

#include <wx/msgdlg.h>
#include <wx/weakref.h>

DBG_UNIT_REGISTER()

using Omrel::VQS::vqsSourceProvider;

void VqMainView::bindAnalysis()
{
    Bind(VQ_ANALYSE_END_EVT, &VqMainView::OnAnalizeEnd, this);
    Bind(VQ_SCRIPT_CHANGED, &VqMainView::OnScriptChanged, this);
    analyseThread.setEndHandler(GetEventHandler(), GetId());
}

void VqMainView::unbindAnalysis()
{
    // A job ending now finds no handler: nothing is posted to a frame on its way out.
    analyseThread.terminate();
    analyseThread.setEndHandler(nullptr, wxID_ANY);
}

VqScriptView* VqMainView::findScriptPage(const wxString& name)
{
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
        auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
        if (view && getScriptName(view) == name)
            return view;
    }
    return nullptr;
}

bool VqMainView::synchronizeSourceProvider(const wxString& path, const wxString& text)
{
    const std::wstring name = path.ToStdWstring();
    const std::wstring content = text.ToStdWstring();
    const auto caughtUp = [&] {
        copiesBehindPages.erase(name);
        return true;
    };
    // A job's stream stands in the held text: the provider would refuse to replace it.
    analyseThread.terminate();
    if (!vqsSourceProvider.holdsFileContent(name)) {
        vqsSourceProvider.overrideFileContent(name, content);
        return caughtUp();
    }
    const std::wstring held = vqsSourceProvider.getFileContent(name, false);
    if (held == content)
        return caughtUp();
    // A script that does not stand still reads the text at any moment: it cannot take the change.
    if ((!runner || runner->scriptStandsStill()) &&
        vqsSourceProvider.contentChanged(name, 0, static_cast<int>(held.length()), content))
        return caughtUp();
    if (replaceIdleEngineCopy(name, [&] { return content; }))
        return caughtUp();
    if (keepCopyBehind(name))
        return true;
    const bool dropped = stopRunForChange(name);
    wxMessageBox(wxS("Currently running file content has been changed. Can't continue execution."), wxS("Vanquil"),
                 wxOK | wxICON_WARNING, this);
    // Otherwise the engine keeps its copy until the next run's preparation replaces it.
    if (dropped)
        vqsSourceProvider.overrideFileContent(name, content);
    return false;
}

bool VqMainView::stopRunForChange(const std::wstring& name)
{
    if (runner)
        runner->stop(VqRunnerBase::sfStop);
    // A job's stream would keep the copy alive.
    analyseThread.terminate();
    if (vqsSourceProvider.discardFileContent(name))
        return true;
    DBG_TRACE(L"VqMainView::stopRunForChange - the stopped script still holds %ls", name.c_str());
    return false;
}

bool VqMainView::keepCopyBehind(const std::wstring& name)
{
    // Its stream and lexer stand in the copy: an edit would move them under that script should it wake.
    if (!runner || !runner->scriptThread.leftRunning())
        return false;
    copiesBehindPages.insert(name);
    return true;
}

void VqMainView::OnAnalizeEnd(wxThreadEvent&)
{
    AnalyseThread::Results* results = analyseThread.getResults();
    if (!results) {
        DBG_TRACE(L"analyseThread.getResults - false");
        return;
    }
    DBG_TRACE(L"VqMainView::OnAnalizeEnd for %ls", results->scriptName.c_str());
    VqScriptView* view = findScriptPage(results->scriptName);
    if (!view) {
        DBG_TRACE(L"VqMainView::OnAnalizeEnd - can't find script view %ls", results->scriptName.c_str());
        return;
    }
    view->analyseEnd(*results);
}

void VqMainView::OnScriptChanged(VqScriptChangedEvent& event)
{
    // A script that runs or steps reads its text: its pages are read-only meanwhile, and what comes all the
    // same was made for a text the run's start replaced.
    if (!runner || runner->scriptExecutes())
        return;
    // The edit was queued: its page may have been closed since, and is then only an address.
    VqScriptView* view = nullptr;
    for (size_t i = 0; i < scriptNotebook->GetPageCount() && !view; ++i) {
        if (static_cast<wxObject*>(scriptNotebook->GetPage(i)) == event.GetEventObject())
            view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
    }
    if (!view || event.generation != view->currentChangeGeneration())
        return;
    const std::wstring name = getScriptName(view).ToStdWstring();
    if (!vqsSourceProvider.holdsFileContent(name) || keepCopyBehind(name))
        return;
    if (copiesBehindPages.count(name)) {
        // The page's edits still queued are in the text it gives now.
        view->startChangeGeneration();
        if (replaceIdleEngineCopy(name, [view] { return view->GetText().ToStdWstring(); }))
            copiesBehindPages.erase(name);
        return;
    }
    const int start = event.GetInt();
    const int end = static_cast<int>(event.GetExtraLong());
    const EngineEdit outcome =
        passEditToEngine(*view, name, {start, end, start == end ? event.GetString().ToStdWstring() : L""});
    if (outcome == EngineEdit::taken)
        return;
    // The page's edits still queued are in the text it gives now.
    view->startChangeGeneration();
    if (replaceIdleEngineCopy(name, [view] { return view->GetText().ToStdWstring(); }))
        return;
    if (outcome == EngineEdit::otherText || event.GetClientData())
        endRunForChange(*view, name);
    else
        askAboutChange(*view, name, event.serial);
}

EngineEdit VqMainView::passEditToEngine(VqScriptView& view, const std::wstring& name, const TextReplacement& edit)
{
    const EngineEdit result = editEngineCopy(debugPosition, name, edit);
    // The marker may have been put back on the line that held the statement before the edit.
    if (result == EngineEdit::taken)
        view.refreshDebugLine();
    return result;
}

void VqMainView::endRunForChange(VqScriptView& view, const std::wstring& name)
{
    // The page's edits still queued were meant for the copy that goes now.
    view.startChangeGeneration();
    stopRunForChange(name);
    wxMessageBox(wxS("Unsupported changes detected. Can't continue execution."), wxS("Vanquil"), wxOK | wxICON_WARNING,
                 this);
}

void VqMainView::askAboutChange(VqScriptView& view, const std::wstring& name, int refusedSerial)
{
    // Whatever the answer, the page's edits still queued must not reach the engine: No takes them
    // back with this one, Yes drops the engine's copy. A message box runs them while it is open.
    view.startChangeGeneration();
    wxWeakRef<VqScriptView> page(&view);
    const int answer =
        wxMessageBox(wxS("Unsupported changes detected. Do You want continue editing and stop execution?"),
                     wxS("Vanquil"), wxYES_NO | wxICON_QUESTION, this);
    if (answer == wxYES) {
        stopRunForChange(name);
        return;
    }
    if (!page)
        return;
    // The undo steps of the refused edit may hold edits the engine took before it: they go back in
    // the engine too, or it would run other text than the page shows. Without the steps, the page keeps
    // text the engine never took.
    const std::optional<std::vector<TextReplacement>> reversal = page->restoreChange(refusedSerial);
    if (!reversal) {
        endRunForChange(*page, name);
        return;
    }
    for (const TextReplacement& edit : *reversal) {
        if (passEditToEngine(*page, name, edit) != EngineEdit::taken) {
            endRunForChange(*page, name);
            return;
        }
    }
}
