#include "ide/htmlview.h"

#include "omrellib/_debug.h"
#include "vqs/vqsinheritance.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uri.h>

DBG_UNIT_REGISTER()

HtmlView::HtmlView(wxWindow* parent, const WebViewModule& module)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The web view starts processes of its own, which inherit every descriptor without the
    // close-on-exec mark; the toolkit and the web view itself open some so.
    Omrel::VQS::markDescriptorsCloseOnExec();
    if (module.create)
        webView = module.create(this, [this](const wxString& url) { return wxWebKitBeforeLoad(url); });
    if (webView) {
        sizer->Add(webView, 1, wxEXPAND);
    } else {
        const wxString why = module.create ? wxS("the toolkit has no web view") : module.error;
        DBG_TRACE(L"No web view: %s", why.wc_str());
        const wxString text = wxS("The page cannot be shown: ") + why;
        errorText = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        // A narrow pane cuts the line short: the whole of it stays a hover away.
        errorText->SetToolTip(text);
        sizer->Add(errorText, 0, wxEXPAND | wxALL, FromDIP(8));
    }
    SetSizer(sizer);
}

void HtmlView::setHtml(std::unique_ptr<wxMemoryInputStream> stream, const wxString& baseUrl)
{
    wxStreamBuffer* buffer = stream->GetInputStreamBuffer();
    const wxString text = wxString::FromUTF8(static_cast<const char*>(buffer->GetBufferStart()),
                                             buffer->GetBufferSize());
    pageUrl = baseUrl;
    Omrel::VQS::markDescriptorsCloseOnExec();
    if (webView)
        webView->SetPage(text, baseUrl);
}

void HtmlView::LoadURL(const wxString& url)
{
    Omrel::VQS::markDescriptorsCloseOnExec();
    if (webView)
        webView->LoadURL(url);
}

bool HtmlView::IsBusy() const
{
    return webView && webView->IsBusy();
}

bool HtmlView::RunScript(const wxString& javascript, wxString* output) const
{
    return webView && webView->RunScript(javascript, output);
}

bool HtmlView::beforeNavigate(const wxString&)
{
    return true;
}

bool HtmlView::wxWebKitBeforeLoad(const wxString& url)
{
    // WebKit gives no navigation type: every navigation, the page's own load included, is asked.
    return beforeNavigate(wxURI::Unescape(url));
}
