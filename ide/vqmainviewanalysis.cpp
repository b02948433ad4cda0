// The frame's side of the background analysis: edits reach the source provider, and each finished
// analysis goes to the editor of its script.
#include "ide/analysethread.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqssourceprovider.h"

#include <wx/msgdlg.h>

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
    // A job's stream stands in the held text: the provider would refuse to replace it.
    analyseThread.terminate();
    if (!vqsSourceProvider.holdsFileContent(name)) {
        vqsSourceProvider.overrideFileContent(name, content);
        return true;
    }
    const std::wstring held = vqsSourceProvider.getFileContent(name, false);
    if (held == content || vqsSourceProvider.contentChanged(name, 0, static_cast<int>(held.length()), content))
        return true;
    if (runner)
        runner->stop(VqRunnerBase::sfStop);
    wxMessageBox(wxS("Currently running file content has been changed. Can't continue execution."), wxS("Vanquil"),
                 wxOK | wxICON_WARNING, this);
    vqsSourceProvider.discardFileContent(name);
    vqsSourceProvider.overrideFileContent(name, content);
    return false;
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

void VqMainView::OnScriptChanged(wxCommandEvent& event)
{
    if (!runner || runner->getState() == VqRunnerBase::stRunning)
        return;
    // The edit was queued: its page may have been closed since, and is then only an address.
    VqScriptView* view = nullptr;
    for (size_t i = 0; i < scriptNotebook->GetPageCount() && !view; ++i) {
        if (static_cast<wxObject*>(scriptNotebook->GetPage(i)) == event.GetEventObject())
            view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
    }
    if (!view)
        return;
    const std::wstring name = getScriptName(view).ToStdWstring();
    if (!vqsSourceProvider.holdsFileContent(name))
        return;
    // A job's stream stands in the text: the provider could not replace a range it reads.
    analyseThread.terminate();
    const int start = event.GetInt();
    const int end = static_cast<int>(event.GetExtraLong());
    const std::wstring text = start == end ? event.GetString().ToStdWstring() : std::wstring();
    if (!vqsSourceProvider.contentChanged(name, start, end, text))
        DBG_TRACE(L"VqMainView::OnScriptChanged - the engine cannot follow the edit of %ls", name.c_str());
}
