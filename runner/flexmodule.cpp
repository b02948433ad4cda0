#include "runner/flexmodule.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/agentport.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"
#include "vqs/vqsenv.h"

#include <boost/format.hpp>

#include <cerrno>

DBG_UNIT_REGISTER()

VqRunnerFlex::VqRunnerFlex() : agentPort(readAgentPortSetting().port)
{
    listenAddress.AnyAddress();
    listenAddress.Service(agentPort);
}

VqRunnerFlex::~VqRunnerFlex()
{
    // The program is ending: nobody should be able to connect to a runner that is gone.
    closeSocket();
}

bool VqRunnerFlex::openSocket()
{
    closeSocket();
    serverSocket = new wxSocketServer(listenAddress, wxSOCKET_REUSEADDR);
    if (serverSocket->IsOk()) {
        serverSocket->SetEventHandler(*this, serverSocketId);
        serverSocket->SetNotify(wxSOCKET_CONNECTION_FLAG);
        serverSocket->Notify(true);
        Bind(wxEVT_SOCKET, &VqRunnerFlex::onSocketEvent, this);
        return true;
    }
    const int code = errno;
    DBG_TRACE(boost::wformat(L"Could not listen on port %1%. SysErrorCode=%2%, wxSysErrorMsg=%3%") % agentPort % code %
              std::wstring(wxSysErrorMsg(code)));
    runner->writeUserMessage(
        umtError,
        (boost::wformat(L"Could not listen on port %1% (is another Vanquil instance running?). Launch aborted.") %
         agentPort)
            .str(),
        0);
    serverSocket->Destroy();
    serverSocket = nullptr;
    return false;
}

void VqRunnerFlex::closeSocket()
{
    if (!serverSocket)
        return;
    Unbind(wxEVT_SOCKET, &VqRunnerFlex::onSocketEvent, this);
    serverSocket->Notify(false);
    serverSocket->Destroy();
    serverSocket = nullptr;
}

void VqRunnerFlex::onSocketEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_CONNECTION || !serverSocket)
        return;
    wxSocketBase* socket = serverSocket->Accept(false);
    if (!socket)
        return;
    wxIPV4address peer;
    socket->GetPeer(peer);
    DBG_TRACE(L"Accepted connection from %s:%d", peer.IPAddress().wc_str(), static_cast<int>(peer.Service()));
    // No agent can complete a handshake yet: close rather than leave the peer waiting.
    socket->Destroy();
}

VqMessenger* VqRunnerFlex::getMessenger() const
{
    wxCriticalSectionLocker lock(cs);
    return curMessenger;
}

VqMessenger* VqRunnerFlex::selectMessenger(std::wstring)
{
    wxCriticalSectionLocker lock(cs);
    return nullptr;
}

bool VqRunnerFlex::messengerExists(std::wstring) const
{
    wxCriticalSectionLocker lock(cs);
    return false;
}

bool VqRunnerFlex::acceptAlways() const
{
    VqProjectDPBase* dp = runner->projectProvider;
    return dp && dp->project->options() && dp->project->options()->acceptConnectionAlways();
}

void VqRunnerFlex::closeSocketUnlessAcceptAlways()
{
    if (!acceptAlways())
        closeSocket();
}

void VqRunnerFlex::beforeSetProject(VqProjectDPBase* dp)
{
    if (!dp) {
        Omrel::VQS::vqsEnv.clearProjectCustom();
        return;
    }
    Omrel::VQS::vqsEnv.reloadProjectCustom((dp->project->dir + L"/classinfo").ToStdWstring());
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
    if (acceptAlways()) {
        if (!serverSocket)
            openSocket();
    } else if (serverSocket && runner->getState() < VqRunnerBase::stBeforeLaunching) {
        closeSocket();
    }
}

bool VqRunnerFlex::afterLaunch(std::wstring)
{
    if (!acceptAlways() && !openSocket())
        return false;
    VqProjectOptions* options = runner->projectProvider->project->options();
    if (options->launchBrowser()) {
        runner->writeUserMessage(
            umtError, L"Could not launch application. Launching the application under test is not available yet.)",
            1);
        closeSocketUnlessAcceptAlways();
        return false;
    }
    if (options->waitForAgent()) {
        runner->writeUserMessage(
            umtInfo, (boost::wformat(L"Application launched (process id=%1%). Waiting for connection from agent...") % 0).str(),
            0);
        runner->launchTimer.StartOnce(runner->launchTimeout);
    }
    return true;
}

void VqRunnerFlex::afterStop(int flag)
{
    DBG_TRACE(L"VqRunnerFlex::afterStop(flag=%d)", flag);
    DBG_ASSERT(runner->projectProvider);
    closeSocketUnlessAcceptAlways();
    runner->setState(VqRunnerBase::stProjectSet);
}

bool VqRunnerFlex::canStartRecord() const
{
    return getMessenger() != nullptr;
}

void VqRunnerFlex::afterExecFinish()
{
    VqProjectDPBase* dp = runner->projectProvider;
    if (dp && dp->project->options()->closeBrowser())
        return;
    closeSocketUnlessAcceptAlways();
    runner->setState(VqRunnerBase::stProjectSet);
    runner->writeUserMessage(umtInfo, L"Terminated.", 0);
}
