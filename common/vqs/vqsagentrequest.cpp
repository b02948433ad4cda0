#include "vqs/vqsagentrequest.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "vqagentcmd.h"
#include "vqs/vqsagentlink.h"
#include "vqs/vqserror.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrunreport.h"

#include <climits>
#include <cmath>
#include <memory>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

constexpr int32_t minimumTimeoutMs = 30000;

// The larger of 30 seconds and the script's wait timeout, in whole milliseconds. Only a number or
// a boolean is a timeout; NaN waits the minimum and a value past the 32-bit range the longest.
int32_t requestTimeoutMs()
{
    const double waitMs = static_cast<double>(vqsRunningGlobal()->getWaitTimeout(nullptr));
    if (std::isnan(waitMs) || waitMs < minimumTimeoutMs)
        return minimumTimeoutMs;
    if (waitMs >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(waitMs);
}

// Why a request that was answered or that ended without answer failed. A refusal's texts are read
// from a plain object only: a property of any other value (a Locator) would be another request.
std::wstring failureReason(VqsAgentConnection::SendResult result, const VqsAgentMessage& reply,
                           const std::wstring& errorText)
{
    if (result == VqsAgentConnection::srTimedOut)
        return L"Remote call timed out";
    if (result == VqsAgentConnection::srReplied && reply.command == acReplyFailed) {
        // Read before tracing: the trace lock comes after the values' lock, never before.
        const std::wstring stackTrace = plainObjectProperty(reply.payload, L"stackTrace").toString(nullptr);
        DBG_TRACE(L"%s: stackTrace=%s", errorText.c_str(), stackTrace.c_str());
        return plainObjectProperty(reply.payload, L"msg").toString(nullptr);
    }
    if (result == VqsAgentConnection::srMalformed)
        return L"Malformed reply from Agent, connection closed";
    return L"Unknown error";
}

VqsValue fail(const std::wstring& text, ErrorMode mode)
{
    if (mode != EM_NOTHROW)
        throwVqsError(text);
    vqsRegisterError(text);
    return VqsValue();
}

} // namespace

VqsGlobalImp* vqsRunningGlobal()
{
    auto* parser = dynamic_cast<VqsParser*>(VqsParserBase::runningOnThisThread());
    DBG_ASSERT(parser);
    const VqsValue global = parser->getGlobalObject();
    DBG_ASSERT(global.getClass()==&vqsGlobalClass);
    return static_cast<VqsGlobalImp*>(global.getImp());
}

VqsValue sendActMessageToAgent(int32_t code, const VqsValue& payload, const std::wstring& actionText,
                               const std::wstring& errorText, ErrorMode mode)
{
    const VqsAgentMessage request{code, payload};
    VqsAgentMessage reply;
    VqsAgentLink* link = getVqsAgentLink();
    // Taken once and held to the end: the agent may go meanwhile, the connection object stays.
    const std::shared_ptr<VqsAgentConnection> connection = link ? link->currentConnection() : nullptr;
    if (!connection)
        return fail(errorText + L", Agent not connected", mode);
    const VqsAgentConnection::SendResult result = connection->sendSync(request, reply, requestTimeoutMs());
    if (result == VqsAgentConnection::srReplied && reply.command == acReplyOk) {
        if (!actionText.empty())
            vqsWriteAction(actionText);
        return reply.payload;
    }
    if (result == VqsAgentConnection::srCancelled) {
        DBG_TRACE(L"sendActMessageToAgent: sendSync cancelled");
        if (connection->stoppedWithAgentConnected()) {
            DBG_TRACE(L"sendActMessageToAgent: execution is stopped by user. Do not output error message.");
            return VqsValue();
        }
        return fail(errorText + L", Agent not connected", mode);
    }
    return fail(errorText + L", " + failureReason(result, reply, errorText), mode);
}

} // namespace Omrel::VQS
