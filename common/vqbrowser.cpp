/*
 * Asks xdg-mime for the desktop file id that handles http links, finds the entry with that id and
 * takes the first argument of its Exec line as the browser's program. Each step feeds the next,
 * and a step that finds nothing ends the search with an empty path. A query that ran past its time
 * or output bound also leaves a text in failure.
 */
#include "vqbrowser.h"

#include "vqcapture.h"
#include "vqcmdline.h"
#include "vqdesktopentry.h"

#include "omrellib/_utf8.h"

namespace {

const wchar_t* const query = L"The query for the default web browser (xdg-mime) ";

} // namespace

DefaultBrowser findDefaultBrowser(const std::function<bool()>& stopped)
{
    DefaultBrowser browser;
    std::string id;
    switch (runAndCapture({"xdg-mime", "query", "default", "x-scheme-handler/http"}, id,
                          {browserQueryTime, browserQueryOutput}, stopped)) {
    case CaptureOutcome::answered:
        break;
    case CaptureOutcome::timedOut:
        browser.failure = query + (L"did not answer within " + std::to_wstring(browserQueryTime.count()) + L" seconds.");
        return browser;
    case CaptureOutcome::tooLong:
        browser.failure = query + (L"answered with more than " + std::to_wstring(browserQueryOutput / 1024) + L" KB.");
        return browser;
    case CaptureOutcome::stopped:
        browser.stopped = true;
        return browser;
    case CaptureOutcome::failed:
        return browser;
    }
    // A line break left on the id would become part of the file name that is looked up.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    std::string exec;
    if (!readDesktopExec(findDesktopEntry(id), exec))
        return browser;
    const std::vector<std::string> args = splitDesktopExec(exec);
    if (args.empty())
        return browser;
    // Exec="" gives one empty argument: program[0] is then the terminating null, and the search
    // returns an empty path.
    const std::wstring program = Omrel::fromUtf8(args[0]);
    // A bare name is looked up in the search path only, so that a file of that name in the
    // working folder is never started as the browser.
    browser.path = program[0] == L'/' ? program : findInSearchPath(program);
    return browser;
}

std::wstring defaultBrowserPath()
{
    return findDefaultBrowser().path;
}

std::wstring browserFindDefault(bool)
{
    const std::wstring path = defaultBrowserPath();
    return path.empty() ? path : quoteCmdStr(path);
}
