#pragma once
// The one entry point of the vqwebview module, which alone links the web engine: the program loads it
// when the first page is shown, so a run that shows none never pays for the engine's libraries.

#include <wx/string.h>

#include <functional>

class wxWebView;
class wxWindow;

// Asked before every navigation with the URL as the engine gives it; false cancels the navigation.
using VqNavigationFilter = std::function<bool(const wxString& url)>;

// The symbol the program looks up in the module.
#define VQ_WEBVIEW_FACTORY "vqCreateWebView"

// A child web view of parent, named "webkitctrl", whose navigations are asked of beforeLoad and
// which opens no new window; null when the toolkit has no web view back-end.
extern "C" wxWebView* vqCreateWebView(wxWindow* parent, const VqNavigationFilter& beforeLoad);

using VqCreateWebView = decltype(&vqCreateWebView);
