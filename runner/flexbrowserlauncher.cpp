/*
 * Turns a script's launch request into the module's launch parameters, filling in what the script
 * left open.
 */
#include "runner/flexbrowserlauncher.h"

#include "ide/vqconfig.h"
#include "runner/flexmodule.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqprojectdp.h"

using Omrel::VQS::VqsValue;

VqsValue FlexBrowserLauncher::launch(const std::wstring& urlOrPath, int loadType, int launchKind)
{
    VqRunnerFlex::LaunchParams p;
    p.param = urlOrPath;
    // An explicit load type wins; with fromProject and no project provider, p.loadType keeps the
    // value LaunchParams gave it.
    if (loadType != fromProject)
        p.loadType = static_cast<VqProjectOptions::AppLoadType>(loadType);
    else if (VqProjectDPBase* dp = runner->projectProvider)
        p.loadType = dp->project->options()->appLoadType();
    p.browser = launchKind != fromPreferences ? launchKind : prefs.launchKind;
    return module.launchAUT(p);
}

void FlexBrowserLauncher::closeLaunchedApp()
{
    (void)module.closeBrowser();
}
