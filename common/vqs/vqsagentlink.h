#pragma once
// The road from a running script to the application under test: the current agent connection,
// taken once for each request and held until the request is over, and the selection of one
// application among several. The agent link implements it and installs it; with none installed no
// agent is connected, so every request ends in its not-connected error.

#include "vqs/vqsvalue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Omrel::VQS {

// A request or its reply: the command code and the payload as a script value (null for none).
struct VqsAgentMessage {
    int32_t command = 0;
    VqsValue payload;
};

// One agent connection, as a request holds it: it stays a valid object while held, also after the
// agent has gone (its requests then end cancelled).
class VqsAgentConnection {
public:
    // srMalformed: a reply came that could not be read, and the agent's connection is closed.
    enum SendResult : int32_t { srReplied = 0, srFailed = 1, srTimedOut = 2, srCancelled = 3, srMalformed = 4 };

    virtual ~VqsAgentConnection() = default;

    // Sends the request and waits at most timeoutMs for its reply, which fills `reply` (code and
    // decoded payload) when the result is srReplied. srCancelled when synchronous sending is
    // switched off, at once or while waiting: the run was stopped, or the agent went.
    virtual SendResult sendSync(const VqsAgentMessage& request, VqsAgentMessage& reply, int32_t timeoutMs) = 0;
    // Whether the user stopped the run while this agent stays connected: a cancelled request then
    // ends quietly.
    virtual bool stoppedWithAgentConnected() = 0;
};

class VqsAgentLink {
public:
    virtual ~VqsAgentLink() = default;

    // The connection that scripts talk to now, or null when there is none.
    virtual std::shared_ptr<VqsAgentConnection> currentConnection() = 0;
    // Makes the first connection whose application id is exactly appId the current one; false,
    // changing nothing, when there is none.
    virtual bool selectApp(const std::wstring& appId) = 0;
    // Whether a connection with exactly that application id exists.
    virtual bool appConnected(const std::wstring& appId) = 0;
};

// Any thread; the link stays installed until it is replaced or removed with null.
void setVqsAgentLink(VqsAgentLink* link);
VqsAgentLink* getVqsAgentLink();

} // namespace Omrel::VQS
