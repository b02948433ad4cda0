// Recording: started and stopped from the IDE or from inside an application, while the agents report
// each action and check of the user, which the record generator turns into script text.
#include "runner/flexmodule.h"

#include "ide/vqrecordgen.h"
#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "runner/vqrunner.h"
#include "vqagentcmd.h"
#include "vqs/vqsquote.h"

#include <boost/format.hpp>

DBG_UNIT_REGISTER()

using Omrel::VQS::VqsValue;

bool VqRunnerFlex::isRecording(VqRunnerBase::State state)
{
    return state == VqRunnerBase::stRecordingSent || state == VqRunnerBase::stRecordingReady;
}

bool VqRunnerFlex::beginRec()
{
    DBG_TRACE(L"beginRec()");
    if (agentCount() == 0)
        return false;
    recordAckCount = 0;
    stateBeforeRecording = runner->getState();
    sendToAllAgents(acBeginRecording, nullptr, VqsValue());
    runner->setState(VqRunnerBase::stRecordingSent);
    return true;
}

bool VqRunnerFlex::stopRec()
{
    DBG_TRACE(L"stopRec()");
    recordAckCount = 0;
    sendToAllAgents(acStopRecording, nullptr, VqsValue());
    runner->setState(stateBeforeRecording);
    return true;
}

void VqRunnerFlex::countRecordingAck()
{
    if (runner->getState() != VqRunnerBase::stRecordingSent)
        return;
    if (static_cast<size_t>(++recordAckCount) == agentCount())
        runner->setState(VqRunnerBase::stRecordingReady);
}

void VqRunnerFlex::prcRecordingStateChange(VqMessenger* m, const VqMessage* msg)
{
    VqsValue request;
    if (!msg->decodeParam(request)) {
        DBG_TRACE(L"Recording request %d refused: its payload does not decode", static_cast<int>(msg->id));
        replyTo(m, msg, acReplyFailed);
        return;
    }
    const VqRunnerBase::State state = runner->getState();
    if (!request.toBool()) {
        if (state != VqRunnerBase::stRecordingReady) {
            replyTo(m, msg, acReplyFailed);
            return;
        }
        replyTo(m, msg, acReplyOk);
        recordAckCount = 0;
        runner->setState(stateBeforeRecording);
        sendToAllAgents(acStopRecording, m, VqsValue());
        return;
    }
    // Already recording: granting again would save a recording state to return to, and the
    // recording could never be left.
    if (isRecording(state)) {
        replyTo(m, msg, acReplyOk);
        return;
    }
    // Without a front end to take the text nobody could end the recording, and a running script
    // would stay parked for good.
    if (!canStartRecord() || !runner->recordCallback) {
        replyTo(m, msg, acReplyFailed);
        return;
    }
    stateBeforeRecording = state;
    replyTo(m, msg, acReplyOk);
    recordAckCount = 1;
    if (agentCount() == 1) {
        runner->setState(VqRunnerBase::stRecordingReady);
        return;
    }
    runner->setState(VqRunnerBase::stRecordingSent);
    sendToAllAgents(acBeginRecording, m, VqsValue());
}

void VqRunnerFlex::onAgentRecord(VqMessenger* m, int code, const VqsValue& event)
{
    std::wstring statements;
    try {
        switch (code) {
        case acRecordedAction:
            statements = genRecordText(event);
            break;
        case acRecordedVerification:
            statements = genVerifyText(event);
            break;
        case acRecordedTabularVerification:
            statements = genTabularVerifyText(event);
            break;
        default:
            return;
        }
    } catch (const Omrel::Exceptions::ExceptionBase& error) {
        // A recorded step must never vanish unnoticed: the tester is told it was not written, in a note
        // that is no part of a run's results.
        DBG_TRACE(L"Recorded event %d not converted: %s", code, error.message.c_str());
        runner->writeUserMessage(
            umtError, (boost::wformat(L"A recorded step could not be written: %1%") % error.message).str(),
            umcNotOfARun);
        return;
    }
    bool isCurrent = false;
    {
        std::lock_guard lock(cs);
        isCurrent = curMessenger.get() == m;
    }
    // The agent becomes current only with text that says so, or the next step's line would be lost.
    std::wstring text;
    if (!isCurrent) {
        selectMessenger(m->appId);
        text = L"selectApp(\"" + Omrel::VQS::quoteStr(m->appId) + L"\");\r\n";
    }
    text += statements;
    if (runner->recordCallback)
        runner->recordCallback(text);
}
