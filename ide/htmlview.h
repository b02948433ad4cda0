#pragma once
// The embedded web view: an in-memory page over a file: base URL, and every navigation offered to
// beforeNavigate first. A panel around the toolkit's web view, which only its factory makes.

#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/webview.h>

#include <memory>

class HtmlView : public wxPanel {
public:
    explicit HtmlView(wxWindow* parent);
    ~HtmlView() override = default;

    // Shows the stream's bytes, decoded as UTF-8, as the page source. Relative links resolve
    // against baseUrl, a file: URL: without one WebKit blocks the page's file: links unseen.
    void setHtml(std::unique_ptr<wxMemoryInputStream> stream, const wxString& baseUrl);
    // The URL URL-unescaped; false keeps the view where it is.
    virtual bool beforeNavigate(const wxString& url);

    wxWebView* webView = nullptr;  // a child of the panel

protected:
    // The base URL of the page setHtml shows: loading it is the page's own navigation.
    wxString pageUrl;

private:
    void wxWebKitBeforeLoad(wxWebViewEvent& event);
    void wxWebKitNewWindow(wxWebViewEvent& event);

    wxDECLARE_EVENT_TABLE();
};
