// The frame's queries about script editors (the names scripts are known by, where a stopped script
// stands) and its breakpoint displays: the editors' markers and the Breakpoints page.
#include "ide/vqbpview.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"
#include "vqs/vqslexer.h"

bool VqMainView::overtypeMode = false;

wxString VqMainView::getScriptName(VqScriptView* view)
{
    if (!view->filePath.empty())
        return view->filePath;
    if (!mainView || !mainView->scriptNotebook)
        return wxString();
    const int page = mainView->scriptNotebook->GetPageIndex(view);
    if (page == wxNOT_FOUND)
        return wxString();
    wxString caption = mainView->scriptNotebook->GetPageText(static_cast<size_t>(page));
    caption.EndsWith("*", &caption);
    return caption;
}

bool VqMainView::getRunningPosition(wxString& file, int& position)
{
    // Only a stopped script's lexer stands still; a running one is the script thread's.
    if (!runner || runner->getState() != VqRunnerBase::stBreak)
        return false;
    const Omrel::VQS::VqsLexer* lexer = runner->parser.getLexer();
    if (!lexer)
        return false;
    Omrel::VQS::VqsLexerPosUnmanaged pos;
    lexer->getPosition(pos);
    file = pos.m_FileName;
    position = pos.m_Offset;
    return true;
}

void VqMainView::OnRefreshBp(wxCommandEvent& event)
{
    const wxString file = event.GetString();
    auto* changer = static_cast<wxWindow*>(event.GetClientData());
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
        auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
        // By the name the announcement uses, so a never-saved script's markers follow too.
        if (view && view != changer && (file.empty() || file == getScriptName(view)))
            view->refreshBreakpoints();
    }
    if (breakpointView && breakpointView != changer && breakpointView->listView != changer)
        breakpointView->listView->refresh();
}

VqBreakpointView* VqMainView::createBreakpointView()
{
    auto* view = new VqBreakpointView(dockNotebook, &breakpointManager);
    view->listView->viewScriptCallBack = &VqMainView::OnScriptViewCallBack;
    view->listView->viewScriptUserData = this;
    return view;
}

void VqMainView::OnViewBreakpoints(wxCommandEvent&)
{
    auiManager.GetPane(dockNotebook).Show().BestSize(180, 180);
    if (!breakpointView) {
        breakpointView = createBreakpointView();
        dockNotebook->AddPage(breakpointView, wxS("Breakpoints"), true);
    }
    dockNotebook->SetSelection(static_cast<size_t>(dockNotebook->GetPageIndex(breakpointView)));
    auiManager.Update();
    breakpointView->SetFocus();
}
