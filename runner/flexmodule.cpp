// The Flex/AIR module's agent server and registry: accepting connections, the registered agents
// and the current one, and what follows when a connection goes down.
#include "runner/flexmodule.h"

#include "ide/vqconfig.h"
#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/agentport.h"
#include "runner/scriptthread.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqproject.h"
#include "vqs/vqsinheritance.h"
#include "vqs/vqsprocesstree.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"

#include <wx/log.h>
#include <wx/thread.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

DBG_UNIT_REGISTER()

wxDEFINE_EVENT(VQ_DELETE_MESSENGER_EVT, wxThreadEvent);
wxDEFINE_EVENT(VQ_MESSENGER_DISCONNECT_EVT, wxThreadEvent);

using Omrel::VQS::VqsValue;

namespace {

// Every connection's default handler and state callback; the module is the handler's user data.
void agentMessengerReceiver(VqRunnerFlex* module, VqMessenger* m, const VqMessage* msg)
{
    module->_onReceiveFromAgent(m, msg);
}

void onMessengerStateChange(VqRunnerFlex* module, VqMessenger* m, VqMessenger::State newState)
{
    module->_onMessengerStateChange(m, newState);
}

wxThreadEvent* messengerEvent(wxEventType type, const VqRunnerFlex::MessengerPtr& m, const std::wstring& appId,
                              bool expected = false)
{
    auto* event = new wxThreadEvent(type);
    event->SetPayload(m);
    event->SetString(appId);
    event->SetInt(expected ? 1 : 0);
    return event;
}

} // namespace

VqRunnerFlex::VqRunnerFlex() : agentPort(readAgentPortSetting().port), link(*this), launcher(*this)
{
    listenAddress.Service(agentPort);
    Bind(VQ_DELETE_MESSENGER_EVT, &VqRunnerFlex::onDeleteMessenger, this);
    Bind(VQ_MESSENGER_DISCONNECT_EVT, &VqRunnerFlex::onMessengerDisconnect, this);
    Omrel::VQS::setVqsAgentLink(&link);
    Omrel::VQS::setVqsBrowserLauncher(&launcher);
    Omrel::VQS::ProcessTracker::get().watchEnds(
        [this](const Omrel::VQS::TreeMember* stopped, size_t count) { onTreeStopped(stopped, count); });
}

VqRunnerFlex::~VqRunnerFlex()
{
    Omrel::VQS::ProcessTracker::get().watchEnds(nullptr);
    Omrel::VQS::setVqsAgentLink(nullptr);
    Omrel::VQS::setVqsBrowserLauncher(nullptr);
    std::vector<MessengerPtr> all;
    {
        std::lock_guard lock(cs);
        all.swap(messengers);
        all.insert(all.end(), unregistered.begin(), unregistered.end());
        unregistered.clear();
        curMessenger.reset();
    }
    // A script may still hold one: it is left closed, and deleted on the main thread.
    for (const MessengerPtr& m : all)
        m->disconnect();
    // The program is ending: nobody should be able to connect to a runner that is gone.
    closeSocket();
}

bool VqRunnerFlex::openSocket()
{
    closeSocket();
    if (prefs.allowRemoteAgents)
        listenAddress.AnyAddress();
    else
        listenAddress.Hostname(wxS("127.0.0.1"));
    serverSocket = new wxSocketServer(listenAddress, wxSOCKET_REUSEADDR);
    // The toolkit opens the socket, and the descriptor it polls sockets with, without the mark: a
    // process started later (the web view's own) would keep the port taken after the server closed.
    Omrel::VQS::markDescriptorsCloseOnExec();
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

wxIPV4address VqRunnerFlex::getServerAddress() const
{
    wxIPV4address address;
    if (serverSocket)
        serverSocket->GetLocal(address);
    return address;
}

void VqRunnerFlex::onSocketEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_CONNECTION || !serverSocket)
        return;
    wxSocketBase* socket = serverSocket->Accept(false);
    if (!socket)
        return;
    Omrel::VQS::markDescriptorsCloseOnExec();
    // Listed first: the connect message may already be waiting, and setSocket reads it.
    const MessengerPtr m = acceptConnection();
    if (const std::optional<TcpEnds> ends = tcpEndsOf(socket->GetSocket()))
        agentEnds.track(m, *ends);
    wxIPV4address peer;
    socket->GetPeer(peer);
    DBG_TRACE(L"Accepted connection from %s:%d", peer.IPAddress().wc_str(), static_cast<int>(peer.Service()));
    m->setSocket(socket);
}

VqRunnerFlex::MessengerPtr VqRunnerFlex::acceptConnection()
{
    const MessengerPtr m = VqMessenger::create(std::bind_front(&agentMessengerReceiver, this));
    m->onStateChange = std::bind_front(&onMessengerStateChange, this);
    std::lock_guard lock(cs);
    unregistered.push_back(m);
    return m;
}

int VqRunnerFlex::findMessenger(const VqMessenger* m) const
{
    const auto it = std::find_if(messengers.begin(), messengers.end(),
                                 [m](const MessengerPtr& registered) { return registered.get() == m; });
    return it == messengers.end() ? -1 : static_cast<int>(it - messengers.begin());
}

int VqRunnerFlex::findMessengerById(const std::wstring& appId) const
{
    const auto it = std::find_if(messengers.begin(), messengers.end(),
                                 [&appId](const MessengerPtr& registered) { return registered->appId == appId; });
    return it == messengers.end() ? -1 : static_cast<int>(it - messengers.begin());
}

VqRunnerFlex::MessengerPtr VqRunnerFlex::holderOf(const VqMessenger* m) const
{
    for (const std::vector<MessengerPtr>* list : {&messengers, &unregistered})
        for (const MessengerPtr& held : *list)
            if (held.get() == m)
                return held;
    return nullptr;
}

std::vector<VqRunnerFlex::MessengerPtr> VqRunnerFlex::registered() const
{
    std::lock_guard lock(cs);
    return messengers;
}

void VqRunnerFlex::registerMessenger(VqMessenger* m, bool makeCurrent)
{
    std::lock_guard lock(cs);
    const auto it = std::find_if(unregistered.begin(), unregistered.end(),
                                 [m](const MessengerPtr& accepted) { return accepted.get() == m; });
    DBG_ASSERT(it != unregistered.end());
    messengers.push_back(*it);
    if (makeCurrent)
        curMessenger = *it;
    unregistered.erase(it);
}

VqRunnerFlex::MessengerPtr VqRunnerFlex::getMessenger() const
{
    std::lock_guard lock(cs);
    return curMessenger;
}

VqRunnerFlex::MessengerPtr VqRunnerFlex::selectMessenger(std::wstring appId)
{
    std::lock_guard lock(cs);
    const int index = findMessengerById(appId);
    if (index < 0)
        return nullptr;
    curMessenger = messengers[static_cast<size_t>(index)];
    return curMessenger;
}

bool VqRunnerFlex::messengerExists(std::wstring appId) const
{
    std::lock_guard lock(cs);
    return findMessengerById(appId) >= 0;
}

size_t VqRunnerFlex::agentCount() const
{
    std::lock_guard lock(cs);
    return messengers.size();
}

bool VqRunnerFlex::removeMessenger(VqMessenger* m)
{
    MessengerPtr removed;
    {
        std::lock_guard lock(cs);
        const int index = findMessenger(m);
        if (index < 0)
            return false;
        removed = messengers[static_cast<size_t>(index)];
        messengers.erase(messengers.begin() + index);
        if (curMessenger == removed)
            curMessenger.reset();
    }
    // Closed here, on the main thread: a script still holding it keeps an inert object.
    removed->disconnect();
    return true;
}

void VqRunnerFlex::sendToAllAgents(int32_t cmd, const VqMessenger* except, const VqsValue& payload)
{
    std::unique_ptr<VqMessage> message =
        payload.isEmpty() ? std::make_unique<VqMessage>(cmd) : std::make_unique<VqMessage>(cmd, payload);
    // Each send stamps the message with that connection's next id and writes it at once.
    for (const MessengerPtr& m : registered())
        if (m.get() != except)
            m->send(message.get());
}

void VqRunnerFlex::disconnectAllAgents()
{
    std::vector<MessengerPtr> all;
    {
        std::lock_guard lock(cs);
        all.swap(messengers);
        curMessenger.reset();
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        VqMessage goodbye(acDisconnect);
        (*it)->send(&goodbye);
        (*it)->disconnect();
    }
}

void VqRunnerFlex::allAgentsGone()
{
    closeSocketUnlessAcceptAlways();
    runner->setState(VqRunnerBase::stProjectSet);
}

void VqRunnerFlex::_onMessengerStateChange(VqMessenger* m, VqMessenger::State newState)
{
    DBG_TRACE(L"VqRunnerFlex::_onMessengerStateChange(messenger=%p, newState=%d)", static_cast<void*>(m),
              static_cast<int>(newState));
    if (newState == VqMessenger::stConnected)
        return;
    std::lock_guard lock(cs);
    // Never deleted here, inside the connection's own call: the posted event holds it until then.
    if (findMessenger(m) >= 0) {
        if (curMessenger.get() == m)
            curMessenger.reset();
        // Expected once the run's result is final (the end of the run may well have ended the
        // application), and when an end of the run's own took the agent along. A single agent that a
        // script's statement took along is lost as expected only when that was the script's last act.
        AgentEnds::Loss loss{holderOf(m), m->appId, runner->resultIsFinal()};
        if (agentEnds.takeLoss(m, loss, !loss.expected && !allowMulti() && !acceptAlways()))
            DBG_TRACE(L"A statement of the script took the agent along: its loss waits for the script.");
        else
            reportLoss(loss);
    } else if (const MessengerPtr accepted = holderOf(m)) {
        QueueEvent(messengerEvent(VQ_DELETE_MESSENGER_EVT, accepted, std::wstring()));
    }
}

void VqRunnerFlex::reportLoss(const AgentEnds::Loss& loss)
{
    // The run learns of the loss now, not when the queued event is handled: a script that fails for
    // want of an agent and ends first must not end the run as a script failure.
    if (!loss.expected && !allowMulti() && !acceptAlways() && runner->getState() > VqRunnerBase::stProjectSet &&
        runner->failureResult == VqRunnerBase::frNone) {
        runner->failureResult = VqRunnerBase::frAgentLost;
        runner->writeUserMessage(umtError, L"Unexpected Agent disconnection. Will terminate.", 0);
    }
    QueueEvent(messengerEvent(VQ_MESSENGER_DISCONNECT_EVT, loss.messenger, loss.appId, loss.expected));
}

void VqRunnerFlex::onTreeStopped(const Omrel::VQS::TreeMember* stopped, size_t count)
{
    std::vector<pid_t> pids;
    for (size_t i = 0; i < count; ++i)
        pids.push_back(stopped[i].pid);
    if (agentEnds.treeStopped(pids, ScriptThread::statementsRunHere())) {
        DBG_TRACE(L"A statement of the script ended the process that holds an agent's connection.");
        runner->scriptActPending = true;
    }
}

void VqRunnerFlex::scriptGoesOn()
{
    if (agentEnds.scriptGoesOn())
        CallAfter([this] {
            for (const AgentEnds::Loss& loss : agentEnds.decided())
                reportLoss(loss);
        });
}

void VqRunnerFlex::afterScriptEnd()
{
    for (const AgentEnds::Loss& loss : agentEnds.scriptEnded())
        reportLoss(loss);
}

void VqRunnerFlex::onDeleteMessenger(wxThreadEvent& event)
{
    const MessengerPtr m = event.GetPayload<MessengerPtr>();
    std::lock_guard lock(cs);
    std::erase(unregistered, m);
}

void VqRunnerFlex::onMessengerDisconnect(wxThreadEvent& event)
{
    DBG_TRACE(L"VqRunnerFlex::onMessengerDisconnect()");
    if (!runner->projectProvider)
        return;
    const MessengerPtr m = event.GetPayload<MessengerPtr>();
    // Gone already when the module disconnected it itself.
    if (!removeMessenger(m.get()))
        return;
    // An expected loss of the single agent fails nothing: it is told as with several agents, and the
    // run goes on as without an agent.
    if (!allowMulti() && !acceptAlways() && event.GetInt() == 0) {
        runner->stop(VqRunnerBase::sfFailure);
        return;
    }
    runner->writeUserMessage(umtInfo, L"Agent disconnected. Application id=" + event.GetString().ToStdWstring(), 0);
    if (recordAckCount > 0)
        --recordAckCount;
    const VqRunnerBase::State state = runner->getState();
    if (recordAckCount == 0 && isRecording(state)) {
        runner->setState(VqRunnerBase::stConnectedIdle);
        return;
    }
    if (agentCount() == 0 && state == VqRunnerBase::stConnectedIdle)
        allAgentsGone();
}

bool VqRunnerFlex::acceptAlways() const
{
    VqProjectDPBase* dp = runner->projectProvider;
    return dp && dp->project->options() && dp->project->options()->acceptConnectionAlways();
}

bool VqRunnerFlex::allowMulti() const
{
    VqProjectDPBase* dp = runner->projectProvider;
    return dp && dp->project->options() && dp->project->options()->allowMultiConnection();
}

void VqRunnerFlex::closeSocketUnlessAcceptAlways()
{
    if (!acceptAlways())
        closeSocket();
}
