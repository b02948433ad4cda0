/*
 * Decides what the results page may load: about:blank and the page's own URL, with or without a
 * fragment, go through, while a file link becomes a call to the main frame and is itself refused.
 * Other URLs are refused with no further action.
 */
#include "ide/resultsview.h"

#include "ide/vqmainview.h"
#include "omrellib/_debug.h"
#include "omrellib/_misc.h"
#include "vqproject.h"

#include <wx/uri.h>

DBG_UNIT_REGISTER()

namespace {

wxString withoutFragment(const wxString& url)
{
    return url.BeforeFirst('#');
}

} // namespace

VqResultsView::VqResultsView(wxWindow* parent) : HtmlView(parent) {}

VqResultsView::~VqResultsView()
{
    // Closing the tab destroys the page: the frame must not show results in it again.
    if (VqMainView::mainView && VqMainView::mainView->resultsView == this)
        VqMainView::mainView->resultsView = nullptr;
}

bool VqResultsView::beforeNavigate(const wxString& url)
{
    DBG_TRACE(L"beforeNavigate2:%s", url.wc_str());
    const wxURI uri(url);
    const wxString path = wxURI::Unescape(uri.GetPath());
    DBG_TRACE(L"path=%s,scheme=%s", path.wc_str(), uri.GetScheme().wc_str());
    if ((uri.GetScheme() == wxS("about") && path == wxS("blank")) ||
        (!pageUrl.empty() && withoutFragment(url) == wxURI::Unescape(pageUrl)))
        return true;
    if (uri.GetScheme() != wxS("file") || path.empty() || !VqMainView::mainView)
        return false;
    // A relative path in the link is taken from the project folder.
    const wxFileName script = absoluteFileName(wxFileName(path), VqMainView::mainView->projectFolder());
    const int line = Omrel::str2int(uri.GetFragment().ToStdWstring());
    // The fragment's number goes down by one: a link ending in #12 passes 11.
    VqMainView::mainView->viewScript(script.GetFullPath(), line - 1, 0, false);
    return false;
}
