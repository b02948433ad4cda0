#pragma once
// The one synchronous request from a running script to the agent: the Locator's actions and
// property reads, and the Global object's remote calls, all pass through it.

#include "vqs/vqsglobal.h"

#include <cstdint>
#include <string>

namespace Omrel::VQS {

// Sends the request and returns the reply's value. On success a non-empty actionText becomes an
// Action user message. A failure's text is errorText followed by the reason: with EM_NOTHROW it
// is registered as an error and the result is null, otherwise it is thrown as a script Error.
VqsValue sendActMessageToAgent(int32_t code, const VqsValue& payload, const std::wstring& actionText,
                               const std::wstring& errorText, ErrorMode mode);

// The Global object of the interpreter running on this thread: the run's wait timeout and pause.
VqsGlobalImp* vqsRunningGlobal();

} // namespace Omrel::VQS
