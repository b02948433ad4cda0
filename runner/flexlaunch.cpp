// Launching the application under test: which program is started with which address, the loader's
// address kept for the next agent, and the wait for the agent of an earlier launch.
#include "runner/flexmodule.h"

#include "ide/vqconfig.h"
#include "omrellib/_debug.h"
#include "runner/flexlaunchurl.h"
#include "runner/vqrunner.h"
#include "vqbrowser.h"
#include "vqcmdline.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsprogramstop.h"
#include "vqs/vqsstopcheck.h"

#include <wx/log.h>
#include <wx/thread.h>

#include <boost/format.hpp>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

namespace {

constexpr auto prevLaunchTimeout = std::chrono::milliseconds(60000);
constexpr auto prevLaunchPoll = std::chrono::milliseconds(50);

// A launch action that names a browser, and the launch kind it chooses.
struct LaunchActionBrowser {
    const wchar_t* action;
    LaunchKind browser;
};
const LaunchActionBrowser launchActionBrowsers[] = {
    {L"ie", lkMicrosoftIE},
    {L"firefox", lkFirefox},
    {L"safari", lkSafari},
    {L"default", lkDefault},
};

void writeLaunchError(const std::wstring& text, bool showErrorBox)
{
    runner->writeUserMessage(umtError, text, showErrorBox ? 1 : 0);
}

void writeCouldNotLaunch(const std::wstring& reason, bool showErrorBox)
{
    writeLaunchError((boost::wformat(L"Could not launch application. %1%)") % reason).str(), showErrorBox);
}

const wchar_t* const nothingToStart = L"Nothing to start.";

// Empty without a project, or for one never saved.
std::wstring projectDir()
{
    VqProjectDPBase* dp = runner->projectProvider;
    return dp ? dp->project->dir.ToStdWstring() : std::wstring();
}

std::wstring projectOption(wxString (VqProjectOptions::*read)() const)
{
    VqProjectDPBase* dp = runner->projectProvider;
    return dp ? (dp->project->options()->*read)().ToStdWstring() : std::wstring();
}

// Whether a launch gives up waiting for another program: the program is asked to end, or the
// script that launches is stopped.
bool launchStopped()
{
    if (programStopRequested())
        return true;
    if (wxThread::IsMain())
        return false;
    try {
        checkStop(&runner->parser);
    } catch (const VqsTerminateException&) {
        return true;
    }
    return false;
}

} // namespace

VqsValue VqRunnerFlex::launchAUT(LaunchParams& p)
{
    waitPrevBrowserLaunchFinish();
    if (!preprocessLaunchParams(p)) {
        launchPending = false;
        // A stopped script that a wait gave way to ends here.
        if (!wxThread::IsMain())
            checkStop(&runner->parser);
        return VqsValue();
    }
    VqsValue app = launchBrowserProcess(p.browserCmd, p.url);
    const int startError = errno;
    if (const long pid = getVqsProcessPid(app); pid != 0) {
        DBG_TRACE(L"Application launched. PID=%d", static_cast<int>(pid));
        // Detached: it outlives the run and the program until the module kills it. Whether a
        // program ended at once takes it along, the caller decides; until then it does.
        static_cast<VqsProcessImp*>(app.getImp())->autoKill = 0;
        return app;
    }
    // Nothing started, so no agent will come to end the wait of the next launch.
    launchPending = false;
    writeCouldNotLaunch(startError != 0 ? wxSysErrorMsgStr(static_cast<unsigned long>(startError)).ToStdWstring()
                                        : nothingToStart,
                        p.showErrorBox);
    return app;
}

void VqRunnerFlex::waitPrevBrowserLaunchFinish()
{
    if (!launchPending)
        return;
    const bool scriptThread = !wxThread::IsMain();
    const auto start = std::chrono::steady_clock::now();
    while (launchPending) {
        if (std::chrono::steady_clock::now() - start >= prevLaunchTimeout) {
            runner->writeUserMessage(umtWarning, L"Previous attempt to launch applicaiton did not finish", 0);
            return;
        }
        // The main thread's stop waits for the script thread: a stop must end this wait.
        if (scriptThread)
            checkStop(&runner->parser);
        else if (programStopRequested())
            return;
        std::this_thread::sleep_for(prevLaunchPoll);
    }
}

bool VqRunnerFlex::preprocessLaunchParams(LaunchParams& p)
{
    BrowserCommand custom;
    bool fromAction = false;
    chooseProgram(p, custom, fromAction);
    chooseAddress(p, fromAction);
    return findBrowserCommand(p, custom);
}

void VqRunnerFlex::chooseProgram(LaunchParams& p, BrowserCommand& custom, bool& fromAction)
{
    p.url = p.param;
    if (!p.launchAction.empty()) {
        p.browser = lkCustom;
        for (const LaunchActionBrowser& named : launchActionBrowsers)
            if (p.launchAction == named.action)
                p.browser = named.browser;
        if (p.browser == lkCustom) {
            custom = commandLineCommand(p.launchAction);
            p.url.clear();
            fromAction = true;
        }
    } else if (p.loadType == VqProjectOptions::altExecCommand) {
        custom = commandLineCommand(p.param);
        p.url.clear();
        p.browser = lkCustom;
        if (custom.text.empty())
            writeCouldNotLaunch(nothingToStart, p.showErrorBox);
    } else if (p.loadType == VqProjectOptions::altAir) {
        custom = findADL(p.showErrorBox);
        p.browser = lkCustom;
    } else if (p.browser == lkCustom) {
        custom = commandLineCommand(prefs.customLaunch.ToStdWstring());
        if (custom.text.empty())
            writeLaunchError(L"Cannot launch because custom launch action is not set.", p.showErrorBox);
    }
    if (!p.url.empty())
        p.url = expandURL(p.url, projectDir(), p.loadType);
}

void VqRunnerFlex::chooseAddress(LaunchParams& p, bool fromAction)
{
    if (p.loadType == VqProjectOptions::altUseLoader && !fromAction) {
        setPendingAppURL(p.url);
        p.url = loaderPageURL(projectOption(&VqProjectOptions::sdkVer));
    } else if (p.loadType == VqProjectOptions::altRemoteLoader && !fromAction) {
        setPendingAppURL(p.url);
        p.url = projectOption(&VqProjectOptions::loaderURL);
    } else {
        setPendingAppURL(std::wstring());
    }
    launchPending = true;
}

bool VqRunnerFlex::findBrowserCommand(LaunchParams& p, const BrowserCommand& custom)
{
    switch (p.browser) {
    case lkMicrosoftIE:
    case lkDefault: {
        p.browser = lkDefault;
        const DefaultBrowser found = findDefaultBrowser(&launchStopped);
        // A stop says why itself.
        if (found.stopped)
            return false;
        if (found.path.empty()) {
            writeCouldNotLaunch(found.failure.empty() ? L"No default web browser is set." : found.failure,
                                p.showErrorBox);
            return false;
        }
        const std::wstring& path = found.path;
        p.browserCmd = programCommand(path);
        // Looked for without a message: where there is no Safari, a default launch is no error.
        if (const std::wstring safari = safariPath(); !safari.empty() && wxString(path).IsSameAs(safari, false))
            p.browser = lkSafari;
        break;
    }
    case lkFirefox:
        p.browserCmd = browserFindFirefox(p.showErrorBox);
        break;
    case lkCustom:
        p.browserCmd = custom;
        break;
    default:
        break;
    }
    if (p.browser == lkSafari) {
        p.browserCmd = browserFindSafari(p.showErrorBox);
        // No page for a browser that is not there.
        if (p.browserCmd.args.empty())
            return false;
        p.url = createTempHtmlLoader(p.url);
        if (p.url.empty()) {
            writeLaunchError(L"Could not create temporary file.", p.showErrorBox);
            return false;
        }
    }
    return !p.browserCmd.text.empty();
}

VqsValue VqRunnerFlex::launchBrowserProcess(const BrowserCommand& command, const std::wstring& url)
{
    errno = 0;
    if (command.args.empty())
        return VqsValue();
    std::vector<std::wstring> args = command.args;
    std::wstring line = command.text;
    if (!url.empty()) {
        args.push_back(url);
        line += L" " + quoteCmdStr(url);
    }
    runner->writeUserMessage(umtInfo, L"Launching " + line, 0);
    return launchAppProcess(args);
}

void VqRunnerFlex::setPendingAppURL(const std::wstring& url)
{
    std::lock_guard lock(cs);
    pendingAppURL = url;
}

std::wstring VqRunnerFlex::takePendingAppURL()
{
    std::lock_guard lock(cs);
    return std::exchange(pendingAppURL, std::wstring());
}
