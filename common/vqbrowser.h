#pragma once
// The system's default web browser, as the desktop's MIME associations name it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// What the default browser's query (xdg-mime) may take: a slow but working desktop service answers
// within a few seconds, while one waiting on a missing session bus gives up only after 25 seconds,
// and the run's time limit starts after the launch. An answer is one desktop file id, a file name
// of at most 255 bytes: 64 KB is far beyond any answer and still a trifle to hold.
inline constexpr std::chrono::seconds browserQueryTime{10};
inline constexpr size_t browserQueryOutput = 64 * 1024;

// The default browser's program, or why there is none.
struct DefaultBrowser {
    std::wstring path;    // absolute; empty when there is none
    std::wstring failure; // why the query gave no answer: a bound it went past; empty otherwise
    bool stopped = false; // the wait for the query was given up
};

// The handler of "x-scheme-handler/http" that xdg-mime reports, read from its desktop entry's Exec
// line. `stopped` is asked while the query runs: when it says so, the query is ended.
DefaultBrowser findDefaultBrowser(const std::function<bool()>& stopped = {});

// The absolute path of the default browser's program; empty when there is none.
std::wstring defaultBrowserPath();

// defaultBrowserPath() through quoteCmdStr, or an empty text. The flag has no effect.
std::wstring browserFindDefault(bool flag);
