// The agents' messages that no request claims, dispatched by code, and the notifications every agent
// is sent: the runner's state and the recorder preferences.
#include "runner/flexmodule.h"

#include "ide/vqconfig.h"
#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqs/vqsobject.h"

#include <wx/thread.h>

DBG_UNIT_REGISTER()

using Omrel::VQS::VqsValue;

namespace {

// Actions are recorded only while the agents record; checks also at rest and at a break.
bool takesRecordedEvent(int32_t cmd, VqRunnerBase::State state)
{
    if (state == VqRunnerBase::stRecordingReady)
        return true;
    return cmd != acRecordedAction && (state == VqRunnerBase::stConnectedIdle || state == VqRunnerBase::stBreak);
}

} // namespace

void VqRunnerFlex::_onReceiveFromAgent(VqMessenger* m, const VqMessage* msg)
{
    DBG_TRACE(L"Rcv command=%d, id=%d, paramSize=%d", msg->cmd, static_cast<int>(msg->id), msg->size);
    MessengerPtr keep;
    bool isRegistered = false;
    {
        std::lock_guard lock(cs);
        // Held while its message is handled: a handler may remove the connection from the registry.
        keep = holderOf(m);
        isRegistered = findMessenger(m) >= 0;
    }
    if (!keep)
        return;
    try {
        switch (msg->cmd) {
        case acConnect:
            // Registered once: a second connect would list the connection twice.
            if (!isRegistered) {
                prcConnectMessage(m, msg);
                return;
            }
            break;
        case acReplyOk:
        case acReplyFailed:
        case acReplyInvalidCommand:
            if (!isRegistered) {
                DBG_TRACE(L"Rcv reply %d, id=%d, before the handshake: dropped", msg->cmd, static_cast<int>(msg->id));
                return;
            }
            if (msg->cmd == acReplyOk)
                countRecordingAck();
            else if (msg->cmd == acReplyFailed)
                DBG_TRACE(L"Rcv record: %d(Error)", static_cast<int>(msg->id));
            else
                DBG_TRACE(L"Rcv record: %d(Invalid Cmd) ", static_cast<int>(msg->id));
            return;
        case acRecordingStateRequest:
            if (isRegistered) {
                prcRecordingStateChange(m, msg);
                return;
            }
            break;
        case acRecordedAction:
        case acRecordedVerification:
        case acRecordedTabularVerification:
            if (isRegistered) {
                if (takesRecordedEvent(msg->cmd, runner->getState())) {
                    VqsValue event;
                    if (msg->decodeParam(event))
                        onAgentRecord(m, msg->cmd, event);
                    else
                        DBG_TRACE(L"Recorded event %d dropped: its payload does not decode", static_cast<int>(msg->id));
                }
                return;
            }
            break;
        default:
            break;
        }
        // An unchecked peer gets no further than its connect message.
        DBG_TRACE(L"Rcv invalid command: %d", msg->cmd);
        VqMessage invalid(acReplyInvalidCommand);
        m->send(&invalid);
    } catch (const Omrel::Exceptions::ExceptionBase& error) {
        // Raised by the script classes while a payload was read: the message goes, the connection stays.
        DBG_TRACE(L"Rcv command=%d, id=%d dropped: %s", msg->cmd, static_cast<int>(msg->id), error.message.c_str());
    }
}

void VqRunnerFlex::replyTo(VqMessenger* m, const VqMessage* msg, int32_t cmd)
{
    VqMessage answer(msg->id, cmd, nullptr, 0);
    m->reply(&answer);
}

void VqRunnerFlex::afterSetState(int state)
{
    if (state < VqRunnerBase::stConnectedIdle)
        return;
    {
        std::lock_guard lock(statesLock);
        pendingStates.push_back(state);
    }
    // The main thread sends at once, so that the handshake's order on the wire holds; the script
    // thread leaves it to the main thread, which alone changes the list of agents.
    if (wxThread::IsMain())
        sendPendingStates();
    else
        CallAfter(&VqRunnerFlex::sendPendingStates);
}

void VqRunnerFlex::sendPendingStates()
{
    std::vector<int> states;
    {
        std::lock_guard lock(statesLock);
        states.swap(pendingStates);
    }
    for (const int state : states) {
        const VqsValue notice = Omrel::VQS::VqsObjectClass::constructorFuncImp();
        notice.setProperty(nullptr, L"state", VqsValue(state));
        sendToAllAgents(acRunnerState, nullptr, notice);
    }
}

void VqRunnerFlex::preferencesChanged()
{
    const VqsValue preferences = Omrel::VQS::VqsObjectClass::constructorFuncImp();
    preferences.setProperty(nullptr, L"genVerboseLocators", VqsValue(prefs.verboseLocator));
    preferences.setProperty(nullptr, L"genLocatorsWithId", VqsValue(prefs.useComponentId));
    sendToAllAgents(acRecorderPreferences, nullptr, preferences);
}
