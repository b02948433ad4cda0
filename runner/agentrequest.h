#pragma once
// One request of a running script on an agent connection: the payload encoded, sent with sendSync,
// the reply decoded. The agent link of the Flex/AIR module sends every script request through it.

#include "runner/vqmessenger.h"
#include "vqs/vqsagentlink.h"

#include <cstdint>

// A payload that cannot be sent (it contains itself, nests too deeply, encodes too large) ends the
// request with a script Error before anything is written. A reply whose payload cannot be read is
// srFailed, as any other failure of the request.
Omrel::VQS::VqsAgentConnection::SendResult sendAgentRequest(VqMessenger& messenger,
                                                           const Omrel::VQS::VqsAgentMessage& request,
                                                           Omrel::VQS::VqsAgentMessage& reply, int32_t timeoutMs);
