#pragma once
// What the script engine asks of the test runner. The runner installs itself here when it exists;
// without it user messages are dropped, registered errors only end an assertion, and a pause checks
// the calling interpreter's stop request alone.

#include "vqs/vqslexerpos.h"

#include <string>

namespace Omrel::VQS {

// The user-message types the engine writes, with the runner's values.
enum VqsMessageType : int { vmtVerification = 4, vmtTrace = 8, vmtError = 32 };

class VqsRunnerLink {
public:
    virtual ~VqsRunnerLink() = default;

    // Any thread; the position is null for a message that belongs to no script statement.
    virtual void writeUserMessage(VqsMessageType type, const std::wstring& text, const VqsLexerPosUnmanaged* pos) = 0;
    // Script thread: an Error at the current statement that fails the script and counts against the error limit.
    virtual void registerError(const std::wstring& text) = 0;
    // Script thread: the per-statement hook for the runner's interpreter, so a long wait can be stopped or paused.
    virtual void statementHook() = 0;
};

VqsRunnerLink* vqsRunnerLink();
void vqsSetRunnerLink(VqsRunnerLink* link);

} // namespace Omrel::VQS
