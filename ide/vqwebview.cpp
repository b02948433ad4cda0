#include "ide/webviewfactory.h"

#include <wx/webview.h>

extern "C" wxWebView* vqCreateWebView(wxWindow* parent, const VqNavigationFilter& beforeLoad)
{
    wxWebView* view = wxWebView::New(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxWebViewBackendDefault, 0, wxS("webkitctrl"));
    if (!view)
        return nullptr;
    // Bound here because the event types live in the web engine's library, which the program never links.
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [beforeLoad](wxWebViewEvent& event) {
        if (!beforeLoad(event.GetURL()))
            event.Veto();
    });
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
    return view;
}
