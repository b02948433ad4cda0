// The frame's side of the background analysis: edits reach the source provider, and each finished
// analysis goes to the editor of its script.
#include "ide/analysethread.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqs/vqssourceprovider.h"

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
        if (view && getScriptName(view).IsSameAs(name, false))
            return view;
    }
    return nullptr;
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
    auto* view = dynamic_cast<VqScriptView*>(event.GetEventObject());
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
