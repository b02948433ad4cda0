// The Global functions that open a browser from a script and close it again, through the
// launcher of the application under test that the runner installs.

#include "vqs/vqsbrowserlauncher.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprocess.h"

namespace Omrel::VQS {

namespace {

const wchar_t* const lastOpenBrowserKey = L"lastOpenBrowser";

VqsProcessImp* processOf(const VqsValue& value)
{
    return value.isObject() && value.getClass() == &vqsProcessClass ? static_cast<VqsProcessImp*>(value.getImp())
                                                                     : nullptr;
}

} // namespace

VqsBrowserChoice browserChoiceOf(int32_t options)
{
    // Bits 0-2: BR_PROJECT_LOADTYPE, BR_STANDALONE, BR_USELOADER, BR_AIR, the remote loader, then
    // standalone for the values no constant names.
    static const int loadTypes[8] = {VqsBrowserLauncher::fromProject, 0, 1, 3, 2, 0, 0, 0};
    // Bits 3-5: BR_VANQUILOPTION, BR_SYSDEFAULT, BR_IE, BR_FIREFOX, BR_CUSTOM, then the preference.
    static const int launchKinds[8] = {VqsBrowserLauncher::fromPreferences, 0, 1, 2, 4,
                                       VqsBrowserLauncher::fromPreferences, VqsBrowserLauncher::fromPreferences,
                                       VqsBrowserLauncher::fromPreferences};
    return {loadTypes[options & 7], launchKinds[(options & 56) >> 3]};
}

VqsValue VqsGlobalImp::openBrowser(VqsParserBase* parser, const VqsValue& urlOrPath, const VqsValue& options)
{
    if (parser->isAnalyseMode())
        return false;
    VqsBrowserLauncher* launcher = getVqsBrowserLauncher();
    if (!launcher)
        return false;
    const VqsBrowserChoice choice = browserChoiceOf(options.toInt32());
    const VqsValue browser = launcher->launch(urlOrPath.toString(parser), choice.loadType, choice.launchKind);
    VqsProcessImp* process = processOf(browser);
    if (!process || process->pid == 0)
        return false;
    // The launch detached it; a browser a script opened ends with the run unless the script says so.
    process->setAutoKill(true);
    std::lock_guard lock(globalValsMutex);
    globalVals.remove(lastOpenBrowserKey);
    globalVals.insert(lastOpenBrowserKey, browser);
    return browser;
}

VqsValue VqsGlobalImp::closeBrowser(VqsParserBase* parser, const VqsValue& browserProcess)
{
    if (parser->isAnalyseMode())
        return true;
    VqsValue browser = browserProcess;
    if (browser.isEmpty()) {
        std::lock_guard lock(globalValsMutex);
        globalVals.find(lastOpenBrowserKey, browser);
    }
    if (browser.isEmpty()) {
        if (VqsBrowserLauncher* launcher = getVqsBrowserLauncher())
            launcher->closeLaunchedApp();
    } else if (VqsProcessImp* process = processOf(browser)) {
        (void)process->endGroup();
    }
    return true;
}

} // namespace Omrel::VQS
