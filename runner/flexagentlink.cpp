/*
 * Adapts the module's messengers to the connection interface that scripts use. Each call for the
 * current connection wraps the messenger selected at that moment, and requests sent through the
 * wrapper go to sendAgentRequest.
 */
#include "runner/flexagentlink.h"

#include "runner/agentrequest.h"
#include "runner/flexmodule.h"
#include "runner/vqrunner.h"

using Omrel::VQS::VqsAgentConnection;
using Omrel::VQS::VqsAgentMessage;

namespace {

// Bound to one messenger for its whole life: selecting another agent later does not redirect a
// request already under way.
class MessengerConnection : public VqsAgentConnection {
public:
    explicit MessengerConnection(std::shared_ptr<VqMessenger> messenger) : messenger(std::move(messenger)) {}

    SendResult sendSync(const VqsAgentMessage& request, VqsAgentMessage& reply, int32_t timeoutMs) override
    {
        return sendAgentRequest(*messenger, request, reply, timeoutMs);
    }
    // A stop leaves the runner connected and idle; a lost agent leaves this connection down.
    bool stoppedWithAgentConnected() override
    {
        return runner->getState() == VqRunnerBase::stConnectedIdle &&
               messenger->getState() == VqMessenger::stConnected;
    }

private:
    // Shared ownership keeps the messenger alive during a request, even if the module drops it
    // meanwhile.
    const std::shared_ptr<VqMessenger> messenger;
};

} // namespace

std::shared_ptr<VqsAgentConnection> FlexAgentLink::currentConnection()
{
    std::shared_ptr<VqMessenger> messenger = module.getMessenger();
    // Without a current agent the caller gets null and must check for it.
    if (!messenger)
        return nullptr;
    return std::make_shared<MessengerConnection>(std::move(messenger));
}

bool FlexAgentLink::selectApp(const std::wstring& appId)
{
    return module.selectMessenger(appId) != nullptr;
}

bool FlexAgentLink::appConnected(const std::wstring& appId)
{
    return module.messengerExists(appId);
}
