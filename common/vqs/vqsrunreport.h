#pragma once
// How the script library reports to the run that executes it: errors that the script goes on
// after, the actions it performed and its other user messages, and the statement hook that lets a
// long wait be stopped. The runner installs its reporter; with none installed an error or an
// action is only traced, other messages are dropped and a wait checks only its own interpreter.

#include "vqs/vqslexerpos.h"

#include <string>

namespace Omrel::VQS {

// The user-message types the engine writes, with the runner's values.
enum VqsMessageType : int { vmtVerification = 4, vmtTrace = 8, vmtError = 32 };

class VqsRunReporter {
public:
    virtual ~VqsRunReporter() = default;

    // An Error user message at the current token of the run's interpreter; it counts against the
    // error limit, whose exception may end the script.
    virtual void registerError(const std::wstring& text) = 0;
    // An Action user message (code 0) at the current token of the run's interpreter.
    virtual void writeAction(const std::wstring& text) = 0;
    // Any thread; the position is null for a message that belongs to no script statement.
    virtual void writeUserMessage(VqsMessageType type, const std::wstring& text, const VqsLexerPosUnmanaged* pos) = 0;
    // Script thread: the per-statement hook for the run's interpreter, so a long wait can be stopped or paused.
    virtual void statementHook() = 0;
};

// Any thread; the reporter stays installed until it is replaced or removed with null.
void setVqsRunReporter(VqsRunReporter* reporter);
VqsRunReporter* getVqsRunReporter();

// Through the installed reporter, or into the trace when there is none.
void vqsRegisterError(const std::wstring& text);
void vqsWriteAction(const std::wstring& text);

// An Error user message that may come before a run shows messages (a file read at start-up): through
// the installed reporter, or kept until reportStartUpErrors.
void vqsStartUpError(const std::wstring& text);
// Says the errors kept, in order, once the installed reporter's messages are shown.
void reportStartUpErrors();

} // namespace Omrel::VQS
