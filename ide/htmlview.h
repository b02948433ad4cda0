#pragma once
// The embedded web view: an in-memory page over a file: base URL, and every navigation offered to
// beforeNavigate first. A panel around the toolkit's web view, which the vqwebview module makes; where
// that fails, the panel says why in one line in place of the page.

#include "ide/webviewmodule.h"

#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/webview.h>

#include <memory>

class wxStaticText;

class HtmlView : public wxPanel {
public:
    // The web view comes from module: the one beside the program unless the caller names another.
    explicit HtmlView(wxWindow* parent, const WebViewModule& module = webViewModule());
    ~HtmlView() override = default;

    // Shows the stream's bytes, decoded as UTF-8, as the page source. Relative links resolve
    // against baseUrl, a file: URL: without one WebKit blocks the page's file: links unseen.
    void setHtml(std::unique_ptr<wxMemoryInputStream> stream, const wxString& baseUrl);
    // The web view's own operations. Without one nothing loads, nothing is busy and no script runs.
    void LoadURL(const wxString& url);
    bool IsBusy() const;
    bool RunScript(const wxString& javascript, wxString* output = nullptr) const;
    // The URL URL-unescaped; false keeps the view where it is.
    virtual bool beforeNavigate(const wxString& url);

    wxWebView* webView = nullptr;        // a child of the panel; null when none could be made
    wxStaticText* errorText = nullptr;   // in place of the web view: why there is none

protected:
    // The base URL of the page setHtml shows: loading it is the page's own navigation.
    wxString pageUrl;

private:
    bool wxWebKitBeforeLoad(const wxString& url);
};
