#include "runner/agentrequest.h"

#include "vqamfcodec.h"
#include "vqs/vqserror.h"

#include <memory>

using Omrel::VQS::VqsAgentConnection;

// The messenger's results are the link's, number for number.
static_assert(int{VqMessenger::ssAnswered} == VqsAgentConnection::srReplied);
static_assert(int{VqMessenger::ssFailed} == VqsAgentConnection::srFailed);
static_assert(int{VqMessenger::ssTimedOut} == VqsAgentConnection::srTimedOut);
static_assert(int{VqMessenger::ssCancelled} == VqsAgentConnection::srCancelled);

VqsAgentConnection::SendResult sendAgentRequest(VqMessenger& messenger, const Omrel::VQS::VqsAgentMessage& request,
                                                Omrel::VQS::VqsAgentMessage& reply, int32_t timeoutMs)
{
    std::unique_ptr<VqMessage> message;
    try {
        message = std::make_unique<VqMessage>(request.command, request.payload);
    } catch (const AmfEncodeError& refused) {
        Omrel::VQS::throwVqsError(refused.message);
    }
    VqMessage answer(0);
    const VqMessenger::SyncResult result = messenger.sendSync(message.get(), &answer, timeoutMs);
    if (result != VqMessenger::ssAnswered)
        return static_cast<VqsAgentConnection::SendResult>(result);
    reply.command = answer.cmd;
    if (answer.decodeParam(reply.payload))
        return VqsAgentConnection::srReplied;
    // A peer that writes what cannot be read no longer speaks the protocol: nothing it sends later
    // can be trusted, so it goes as a lost agent does. The main thread closes it: closing here would
    // take the module's lock while holding the connection's, the reverse of the main thread's order.
    VqMessenger* broken = &messenger;
    broken->CallAfter([broken] { broken->disconnect(); });
    return VqsAgentConnection::srMalformed;
}
