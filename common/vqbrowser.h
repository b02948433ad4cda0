#pragma once
// The system's default web browser, as the desktop's MIME associations name it.

#include <string>

// The absolute path of the default browser's program: the handler of "x-scheme-handler/http"
// that xdg-mime reports, read from its desktop entry's Exec line; empty when there is none.
std::wstring defaultBrowserPath();

// defaultBrowserPath() through quoteCmdStr, or an empty text. The flag has no effect.
std::wstring browserFindDefault(bool flag);
