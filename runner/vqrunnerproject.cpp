// What the runner tells scripts about the project it runs.

#include "runner/vqrunner.h"

#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"

using namespace Omrel::VQS;

// Answers false, with out left untouched, when there is no provider or it holds no project.
bool VqRunnerBase::currentProject(VqsProjectOptionsInfo& out)
{
    VqProjectDPBase* dp = projectProvider;
    if (!dp || !dp->project)
        return false;
    VqProject& project = *dp->project;
    out.projectFileName = project.getFileName().ToStdWstring();
    VqProjectOptions* options = project.options();
    // A project without options still counts as a success, but only projectFileName has been set:
    // the other fields keep what the caller put in them.
    if (!options)
        return true;
    out.launchApp = options->launchBrowser();
    out.closeApp = options->closeBrowser();
    out.appPathOrURL = options->launchParam().ToStdWstring();
    out.waitForAgent = options->waitForAgent();
    out.allowMultiConnection = options->allowMultiConnection();
    out.appLoadType = options->appLoadType();
    return true;
}
