// The messenger's life: the socket brought up and closed, lost connections, synchronous sending
// switched off and on, and deletion on the main thread.
#include "runner/vqmessenger.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"

#include <wx/app.h>
#include <wx/thread.h>

DBG_UNIT_REGISTER()

std::shared_ptr<VqMessenger> VqMessenger::create(Handler defaultHandler)
{
    return std::shared_ptr<VqMessenger>(new VqMessenger(std::move(defaultHandler)), [](VqMessenger* messenger) {
        // The last holder may be a script thread; the socket and the event handler belong to the main one.
        if (wxThread::IsMain()) {
            delete messenger;
            return;
        }
        wxAppConsole* app = wxAppConsole::GetInstance();
        DBG_ASSERT(app);
        app->CallAfter([messenger] { delete messenger; });
    });
}

VqMessenger::VqMessenger(Handler defaultHandler)
    : rxChunk(receiveChunk), followUp(this, followUpTimerId), defaultHandler(std::move(defaultHandler))
{
    Bind(wxEVT_TIMER, &VqMessenger::OnFollowUp, this, followUpTimerId);
}

VqMessenger::~VqMessenger()
{
    DBG_ASSERT(wxThread::IsMain());
    std::lock_guard guard(lock);
    disconnect();
    destroySocket();
    clearSendQueue();
    waitReplies.clear();
}

void VqMessenger::setSocket(wxSocketBase* accepted)
{
    DBG_ASSERT(wxThread::IsMain());
    std::lock_guard guard(lock);
    socket = accepted;
    if (socket) {
        socket->SetEventHandler(*this, socketEventId);
        socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
        socket->Notify(true);
        socket->SetFlags(wxSOCKET_NOWAIT);
        Bind(wxEVT_SOCKET, &VqMessenger::OnSocketEvent, this, socketEventId);
    }
    state = stConnected;
    if (onStateChange)
        onStateChange(this, stConnected);
    // Bytes that arrived before the binding.
    receiveAndWake();
}

void VqMessenger::receiveAndWake()
{
    std::vector<std::shared_ptr<SyncWaiter>> waking;
    std::vector<std::pair<Handler, std::unique_ptr<VqMessage>>> handling;
    {
        std::lock_guard guard(lock);
        if (socket && state == stConnected)
            receiveStep();
        waking.swap(answered);
        handling.swap(received);
    }
    for (const std::shared_ptr<SyncWaiter>& waiter : waking)
        waiter->condition.notify_one();
    // Frames after a close are dropped, also one that a handler of an earlier frame closed.
    for (const auto& [handler, message] : handling) {
        if (state != stConnected)
            break;
        handler(this, message.get());
    }
}

void VqMessenger::OnSocketEvent(wxSocketEvent& event)
{
    std::unique_lock guard(lock);
    if (!socket || event.GetSocket() != socket || state != stConnected)
        return;
    switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT:
        guard.unlock();
        receiveAndWake();
        break;
    case wxSOCKET_OUTPUT:
        sendStep();
        break;
    case wxSOCKET_LOST: {
        wxIPV4address peer;
        socket->GetPeer(peer);
        DBG_TRACE(L"Disconnection from %s:%d", peer.IPAddress().wc_str(), static_cast<int>(peer.Service()));
        closeConnection();
        break;
    }
    case wxSOCKET_CONNECTION:
        break;
    }
}

void VqMessenger::OnFollowUp(wxTimerEvent&)
{
    receiveAndWake();
}

void VqMessenger::disconnect()
{
    std::lock_guard guard(lock);
    if (state == stConnected)
        closeConnection();
}

void VqMessenger::closeConnection()
{
    // Another thread leaves the socket to the main thread; until then its events find the state 0.
    if (wxThread::IsMain())
        destroySocket();
    else
        CallAfter([this] {
            std::lock_guard guard(lock);
            destroySocket();
        });
    state = stDisconnected;
    closed = true;
    // Nothing can answer any more: the waiting requests end now, not at their time-outs.
    cancelWaiters();
    waitReplies.clear();
    clearSendQueue();
    if (onStateChange)
        onStateChange(this, stDisconnected);
}

void VqMessenger::destroySocket()
{
    if (!socket)
        return;
    Unbind(wxEVT_SOCKET, &VqMessenger::OnSocketEvent, this, socketEventId);
    followUp.Stop();
    socket->Notify(false);
    socket->Destroy();
    socket = nullptr;
}

void VqMessenger::cancelWaiters()
{
    for (auto it = waitReplies.begin(); it != waitReplies.end();) {
        const std::shared_ptr<SyncWaiter> waiter = it->second.waiter;
        if (!waiter) {
            ++it;
            continue;
        }
        waiter->settle(waiter->cancelled);
        waiter->condition.notify_one();
        it = waitReplies.erase(it);
    }
}

void VqMessenger::disableSendSync()
{
    DBG_TRACE(L"Disabling and cancelling pending sendSync");
    std::lock_guard guard(lock);
    syncEnabled = false;
    cancelWaiters();
}

void VqMessenger::enableSendSync()
{
    DBG_TRACE(L"Enabling sendSync");
    std::lock_guard guard(lock);
    syncEnabled = true;
}
