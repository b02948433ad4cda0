#pragma once
// Finding and loading the vqwebview module, once for the life of the process.

#include "ide/webviewfactory.h"

#include <wx/string.h>

struct WebViewModule {
    VqCreateWebView create = nullptr;  // null when the module could not be loaded
    wxString error;                    // why not, one line naming what failed to load
};

// Loads the module from folder and keeps it loaded; a failure is returned, never logged.
WebViewModule loadWebViewModule(const wxString& folder);

// The module in the lib folder beside the program's own ("<program folder>/../lib"), loaded on the first call.
const WebViewModule& webViewModule();
