#pragma once
// How the script library reports to the run that executes it: errors that the script goes on
// after, and the actions it performed. The runner installs its reporter; with none installed an
// error is only traced.

#include <string>

namespace Omrel::VQS {

class VqsRunReporter {
public:
    virtual ~VqsRunReporter() = default;

    // An Error user message at the current token of the run's interpreter; it counts against the
    // error limit, whose exception may end the script.
    virtual void registerError(const std::wstring& text) = 0;
    // An Action user message (code 0) at the current token of the run's interpreter.
    virtual void writeAction(const std::wstring& text) = 0;
};

// Any thread; the reporter stays installed until it is replaced or removed with null.
void setVqsRunReporter(VqsRunReporter* reporter);
VqsRunReporter* getVqsRunReporter();

// Through the installed reporter, or into the trace when there is none.
void vqsRegisterError(const std::wstring& text);
void vqsWriteAction(const std::wstring& text);

} // namespace Omrel::VQS
