// The frame's queries about script editors (the names scripts are known by) and its breakpoint
// displays: the editors' markers and the Breakpoints page.
#include "ide/vqbpview.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"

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
    if (!breakpointView) {
        breakpointView = createBreakpointView();
        dockNotebook->AddPage(breakpointView, wxS("Breakpoints"), true);
    }
    showDockPage(breakpointView);
}
