#include "ide/htmlview.h"

#include "omrellib/_debug.h"

#include <wx/sizer.h>
#include <wx/uri.h>

DBG_UNIT_REGISTER()

wxBEGIN_EVENT_TABLE(HtmlView, wxPanel)
    EVT_WEBVIEW_NAVIGATING(wxID_ANY, HtmlView::wxWebKitBeforeLoad)
    EVT_WEBVIEW_NEWWINDOW(wxID_ANY, HtmlView::wxWebKitNewWindow)
wxEND_EVENT_TABLE()

HtmlView::HtmlView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    webView = wxWebView::New(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxWebViewBackendDefault,
                             0, wxS("webkitctrl"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(webView, 1, wxEXPAND);
    SetSizer(sizer);
}

void HtmlView::setHtml(std::unique_ptr<wxMemoryInputStream> stream, const wxString& baseUrl)
{
    wxStreamBuffer* buffer = stream->GetInputStreamBuffer();
    const wxString text = wxString::FromUTF8(static_cast<const char*>(buffer->GetBufferStart()),
                                             buffer->GetBufferSize());
    pageUrl = baseUrl;
    webView->SetPage(text, baseUrl);
}

bool HtmlView::beforeNavigate(const wxString&)
{
    return true;
}

void HtmlView::wxWebKitBeforeLoad(wxWebViewEvent& event)
{
    // WebKit gives no navigation type: every navigation, the page's own load included, is asked.
    if (!beforeNavigate(wxURI::Unescape(event.GetURL())))
        event.Veto();
}

void HtmlView::wxWebKitNewWindow(wxWebViewEvent& event)
{
    event.Veto();
}
