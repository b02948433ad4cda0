#include "vqbrowser.h"

#include "vqcapture.h"
#include "vqcmdline.h"
#include "vqdesktopentry.h"

#include "omrellib/_utf8.h"

std::wstring defaultBrowserPath()
{
    std::string id;
    if (!runAndCapture({"xdg-mime", "query", "default", "x-scheme-handler/http"}, id))
        return std::wstring();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    std::string exec;
    if (!readDesktopExec(findDesktopEntry(id), exec))
        return std::wstring();
    const std::vector<std::string> args = splitDesktopExec(exec);
    if (args.empty())
        return std::wstring();
    const std::wstring program = Omrel::fromUtf8(args[0]);
    // A bare name is looked up in the search path only, so that a file of that name in the
    // working folder is never started as the browser.
    return program[0] == L'/' ? program : findInSearchPath(program);
}

std::wstring browserFindDefault(bool)
{
    const std::wstring path = defaultBrowserPath();
    return path.empty() ? path : quoteCmdStr(path);
}
