#include "runner/vqbrowsermanager.h"

#include "ide/vqconfig.h"
#include "omrellib/_debug.h"
#include "omrellib/_utf8.h"
#include "runner/vqrunner.h"
#include "vqcmdline.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsprocesslaunch.h"

#include <wx/filefn.h>

#include <boost/algorithm/string/trim.hpp>

#include <cerrno>
#include <unistd.h>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

namespace {

// One row per browser that is looked for: where a Mac keeps it, then the names searched in PATH.
struct BrowserLocation {
    const wchar_t* defaultPath;
    std::vector<const wchar_t*> names;
    const wchar_t* notFoundMessage;
    const wchar_t* notFoundTrace;
};

const BrowserLocation safari{
    L"/Applications/Safari.app/Contents/MacOS/safari",
    {L"safari"},
    L"Safari couldn't be found in the path! Please add the directory containing safari to your PATH environment",
    L"browserFindSafari - defaultPath = %s path not found"};

const BrowserLocation firefox{L"/Applications/Firefox.app/Contents/MacOS/firefox-bin",
                              {L"firefox", L"firefox-esr"},
                              L"Mozilla Firefox couldn't be found in the path! Please add the directory containing "
                              L"firefox.exe to your PATH environment",
                              L"browserFindFirefox - defaultPath = %s path not found"};

std::wstring findBrowser(const BrowserLocation& browser)
{
    if (wxFileExists(browser.defaultPath))
        return browser.defaultPath;
    DBG_TRACE(browser.notFoundTrace, browser.defaultPath);
    // Not findInPath: the working folder, which a launch makes the project's, is no place for it.
    for (const wchar_t* name : browser.names)
        if (std::wstring path = findInSearchPath(name); !path.empty())
            return path;
    return std::wstring();
}

BrowserCommand notFound(const std::wstring& message, bool showErrorBox)
{
    if (runner)
        runner->writeUserMessage(umtError, message, showErrorBox ? 1 : 0);
    return BrowserCommand();
}

BrowserCommand locateBrowser(const BrowserLocation& browser, bool showErrorBox)
{
    const std::wstring path = findBrowser(browser);
    return path.empty() ? notFound(browser.notFoundMessage, showErrorBox) : programCommand(path);
}

// Why the program could not be run (an errno value), or 0. A bare name is looked for as the
// process starter looks for it, in the search path.
int unrunnable(const std::wstring& program)
{
    const std::wstring path = program.find(L'/') != std::wstring::npos ? program : findInSearchPath(program);
    if (path.empty() || !wxFileExists(path))
        return ENOENT;
    return access(Omrel::toUtf8(path).c_str(), X_OK) == 0 ? 0 : errno;
}

} // namespace

BrowserCommand commandLineCommand(const std::wstring& commandLine)
{
    const std::wstring command = boost::algorithm::trim_copy(commandLine);
    if (command.empty())
        return {commandLine, {}};
    BrowserCommand out{command, splitCommandLine(command)};
    if (command.front() != L'"') {
        const size_t blank = command.find(L' ');
        out.text = quoteCmdStr(command.substr(0, blank));
        if (blank != std::wstring::npos && blank + 1 < command.size())
            out.text += L" " + command.substr(blank + 1);
    }
    return out;
}

BrowserCommand programCommand(const std::wstring& path)
{
    return {quoteCmdStr(path), {path}};
}

std::wstring safariPath()
{
    return findBrowser(safari);
}

BrowserCommand browserFindSafari(bool showErrorBox)
{
    return locateBrowser(safari, showErrorBox);
}

BrowserCommand browserFindFirefox(bool showErrorBox)
{
    return locateBrowser(firefox, showErrorBox);
}

BrowserCommand findADL(bool showErrorBox)
{
    const std::wstring path = prefs.adlExePath.ToStdWstring();
    if (path.empty() || !wxFileExists(path))
        return notFound(L"AIR Debug Launcher ADL.EXE cannot be found at " + path +
                            L".\nPlease configure ADL.EXE path in View|Preferences.",
                        showErrorBox);
    return {L"\"" + path + L"\" -nodebug", {path, L"-nodebug"}};
}

VqsValue launchAppProcess(const std::vector<std::wstring>& args)
{
    auto* process = new VqsProcessImp;
    const VqsValue value = VqsValue::newComplex(process);
    // The toolkit reports a program that cannot be run only as a child that ends at once.
    if (const int missing = unrunnable(args.front())) {
        errno = missing;
        return value;
    }
    process->start(&runner->parser, args);
    return value;
}
