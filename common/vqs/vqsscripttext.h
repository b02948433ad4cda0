#pragma once
// Printable forms that must read back as script: the recorder writes values that the agent sent
// into the script being recorded. While a VqsScriptTextScope lives on a thread, the printable forms
// built on that thread differ from the plain ones where those would not read back or not end:
// - an array walks its slots up to its length but no further than the elements it holds, for the
//   length is the agent's word;
// - a Date is written as the expression that makes it, and a string longer than the lexer reads in
//   one literal as a sum of literals (a property name that long is an error);
// - a walk of more steps, or a text of more characters, than the scope's limit ends with a
//   VqsException: shared parts and cycles let a small value print as a text of any size.

#include <cstddef>
#include <string>

namespace Omrel::VQS {

class VqsScriptTextScope {
public:
    // A scope opened inside another one changes nothing: the outer one's limit and count go on.
    explicit VqsScriptTextScope(size_t limit);
    ~VqsScriptTextScope();
    VqsScriptTextScope(const VqsScriptTextScope&) = delete;
    VqsScriptTextScope& operator=(const VqsScriptTextScope&) = delete;

    // The scope of this thread, or null.
    static const VqsScriptTextScope* current();

private:
    friend void vqsScriptTextStep(const std::wstring& text);
    void step(const std::wstring& text);

    size_t m_Limit;
    size_t m_Steps = 0;
    bool m_Installed = false;
};

// Counts one step of a walk over a value in the scope of this thread; throws VqsException once the
// steps or the length of the text built so far pass its limit. Nothing without a scope.
void vqsScriptTextStep(const std::wstring& text);

} // namespace Omrel::VQS
