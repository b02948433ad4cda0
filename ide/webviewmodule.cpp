#include "ide/webviewmodule.h"

#include "vqfolders.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

// While in place, keeps what the toolkit logs on the main thread instead of showing it to the user, also
// under a caller's wxLogNull: a failed load becomes the text the page shows.
class CapturedLog : public wxLog {
public:
    CapturedLog() : previous(wxLog::SetActiveTarget(this)), wasEnabled(wxLog::EnableLogging(true)) {}
    ~CapturedLog() override
    {
        wxLog::EnableLogging(wasEnabled);
        wxLog::SetActiveTarget(previous);
    }

    wxString text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        if (!text.empty())
            text += wxS(" ");
        text += message;
    }

private:
    wxLog* const previous;
    const bool wasEnabled;
};

} // namespace

WebViewModule loadWebViewModule(const wxString& folder)
{
    const wxString path = wxFileName(folder, wxS(VQ_WEBVIEW_MODULE)).GetFullPath();
    WebViewModule module;
    CapturedLog log;
    wxDynamicLibrary library;
    bool found = false;
    if (!library.Load(path, wxDL_NOW | wxDL_VERBATIM)) {
        module.error = log.text;
    } else if (void* const factory = library.GetSymbol(wxS(VQ_WEBVIEW_FACTORY), &found); !found) {
        // The toolkit names the file the loader resolved, which need not be the one asked for.
        module.error = path + wxS(": ") + log.text;
    } else {
        module.create = reinterpret_cast<VqCreateWebView>(factory);
        // The web views' code lives in the module: it stays loaded while the process runs.
        library.Detach();
    }
    module.error.Replace(wxS("\n"), wxS(" "));
    return module;
}

const WebViewModule& webViewModule()
{
    static const WebViewModule module = loadWebViewModule(besideProgramFolder(wxS("lib")));
    return module;
}
