// The Flex/AIR module's part in each step of a run: the project's class descriptions, the agent
// server opened and closed with the launch, the application and the agents kept or let go when the
// runner stops, and the agents' requests released around the end of the script thread.
#include "runner/flexmodule.h"

#include "ide/vqconfig.h"
#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/flexlaunchurl.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"
#include "vqs/vqsrunreport.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsprocess.h"

#include <boost/format.hpp>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

void VqRunnerFlex::beforeSetProject(VqProjectDPBase* dp)
{
    if (!dp) {
        vqsEnv.clearProjectCustom();
        return;
    }
    firstAgentConnected = false;
    launchPending = false;
    // What the program's own class files and its preferences could not give is said here, where
    // the run's messages are seen.
    reportStartUpErrors();
    vqsEnv.reloadProjectCustom((dp->project->dir + L"/" + VqsEnv::classFolderName).ToStdWstring());
}

void VqRunnerFlex::afterSetProject(VqProjectDPBase* dp)
{
    if (dp && acceptAlways())
        openSocket();
    else
        closeSocket();
}

void VqRunnerFlex::projectOptionsChanged()
{
    if (!runner->projectProvider)
        return;
    markLaunchedAppEnd();
    if (acceptAlways()) {
        if (!serverSocket)
            openSocket();
    } else if (serverSocket && runner->getState() < VqRunnerBase::stBeforeLaunching) {
        disconnectAllAgents();
        closeSocket();
    }
}

bool VqRunnerFlex::afterLaunch(std::wstring launchAction)
{
    // AcceptAlways keeps the server open, unless the port was taken when it was to open.
    if ((!acceptAlways() || !serverSocket) && !openSocket())
        return false;
    launchedApp = VqsValue();
    VqProjectOptions* options = runner->projectProvider->project->options();
    if (options->launchBrowser()) {
        LaunchParams p;
        p.param = options->launchParam().ToStdWstring();
        p.loadType = options->appLoadType();
        p.browser = prefs.launchKind;
        p.launchAction = launchAction;
        p.showErrorBox = true;
        launchedApp = launchAUT(p);
        if (getVqsProcessPid(launchedApp) == 0) {
            closeSocketUnlessAcceptAlways();
            return false;
        }
        markLaunchedAppEnd();
    }
    if (agentCount() > 0) {
        // The server was open before the launch and the application is there already.
        firstAgentConnected = true;
        onFirstAgentConnected();
        return true;
    }
    if (options->waitForAgent()) {
        runner->writeUserMessage(
            umtInfo,
            (boost::wformat(L"Application launched (process id=%1%). Waiting for connection from agent...") %
             getVqsProcessPid(launchedApp))
                .str(),
            0);
        runner->launchTimer.StartOnce(runner->launchTimeout);
    }
    firstAgentConnected = false;
    return true;
}

void VqRunnerFlex::afterStop(int flag)
{
    DBG_TRACE(L"VqRunnerFlex::afterStop(flag=%d)", flag);
    DBG_ASSERT(runner->projectProvider);
    const bool closeApp = runner->projectProvider->project->options()->closeBrowser();
    const bool terminate = flag == VqRunnerBase::sfTerminate ||
                           (closeApp && (flag == VqRunnerBase::sfExecFinished || flag == VqRunnerBase::sfFailure ||
                                         flag == VqRunnerBase::sfProjectChange));
    if (const long pid = getVqsProcessPid(launchedApp); terminate && pid != 0) {
        runner->writeUserMessage(umtInfo, (boost::wformat(L"Terminating application (process id=%1%).") % pid).str(),
                                 0);
        disconnectAllAgents();
        // What it started ends with it, also what a launcher that exited left running.
        if (const int others = closeBrowser(); others > 0)
            runner->writeUserMessage(
                umtInfo,
                (boost::wformat(L"Terminated %1% process(es) that the application (process id=%2%) started.") %
                 others % pid)
                    .str(),
                0);
    }
    if (flag == VqRunnerBase::sfTerminate || flag == VqRunnerBase::sfProjectChange)
        disconnectAllAgents();
    if (agentCount() > 0) {
        runner->setState(VqRunnerBase::stConnectedIdle);
    } else {
        closeSocketUnlessAcceptAlways();
        runner->setState(VqRunnerBase::stProjectSet);
    }
    launchPending = false;
    removeTempHtmlLoaders();
}

bool VqRunnerFlex::canStartRecord() const
{
    return agentCount() > 0;
}

void VqRunnerFlex::beforeExecFinish()
{
    sendToAllAgents(acExecutionFinishing, nullptr, VqsValue());
}

void VqRunnerFlex::afterExecFinish()
{
    VqProjectDPBase* dp = runner->projectProvider;
    if ((dp && dp->project->options()->closeBrowser()) || agentCount() > 0)
        return;
    closeSocketUnlessAcceptAlways();
    runner->setState(VqRunnerBase::stProjectSet);
    runner->writeUserMessage(umtInfo, L"Terminated.", 0);
}

void VqRunnerFlex::beforeScriptThreadTerminate()
{
    for (const MessengerPtr& m : registered())
        m->disableSendSync();
}

void VqRunnerFlex::afterScriptThreadTerminate()
{
    for (const MessengerPtr& m : registered())
        m->enableSendSync();
}

void VqRunnerFlex::markLaunchedAppEnd()
{
    if (getVqsProcessPid(launchedApp) != 0 && runner->projectProvider)
        static_cast<VqsProcessImp*>(launchedApp.getImp())
            ->setEndsWithProgram(runner->projectProvider->project->options()->closeBrowser());
}

int VqRunnerFlex::closeBrowser()
{
    if (getVqsProcessPid(launchedApp) == 0)
        return 0;
    return static_cast<VqsProcessImp*>(launchedApp.getImp())->endGroup();
}
