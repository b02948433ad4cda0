#pragma once
// The road from a running script to the application under test: whether an agent is connected,
// and one synchronous request on its connection. The agent link implements it and installs it;
// with none installed no agent is connected, so every request ends in its not-connected error.

#include "vqs/vqsvalue.h"

#include <cstdint>
#include <string>

namespace Omrel::VQS {

// A request or its reply: the command code and the payload as a script value (null for none).
struct VqsAgentMessage {
    int32_t command = 0;
    VqsValue payload;
};

class VqsAgentLink {
public:
    enum SendResult : int32_t { srReplied = 0, srFailed = 1, srTimedOut = 2, srCancelled = 3 };

    virtual ~VqsAgentLink() = default;

    // Whether scripts have a current agent connection.
    virtual bool isConnected() = 0;
    // Makes the first connection whose application id is exactly appId the current one; false,
    // changing nothing, when there is none.
    virtual bool selectApp(const std::wstring& appId) = 0;
    // Whether a connection with exactly that application id exists.
    virtual bool appConnected(const std::wstring& appId) = 0;
    // Sends the request on the current connection and waits at most timeoutMs for its reply,
    // which fills `reply` (code and decoded payload) when the result is srReplied. srCancelled
    // when synchronous sending is switched off, at once or while waiting: the run was stopped, the
    // agent went, or there is no connection any more.
    virtual SendResult sendSync(const VqsAgentMessage& request, VqsAgentMessage& reply, int32_t timeoutMs) = 0;
    // Whether the user stopped the run while the agent stays connected: a cancelled request then
    // ends quietly.
    virtual bool stoppedWithAgentConnected() = 0;
};

// Any thread; the link stays installed until it is replaced or removed with null.
void setVqsAgentLink(VqsAgentLink* link);
VqsAgentLink* getVqsAgentLink();

} // namespace Omrel::VQS
