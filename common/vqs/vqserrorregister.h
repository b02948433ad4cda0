#pragma once
// An observer that records syntax errors and warnings instead of throwing, so that parsing goes
// on: the analysis pass and the breakpoint calculation collect their diagnostics through it.

#include "omrellib/_vector.h"
#include "vqs/vqserrorbase.h"

#include <string>

namespace Omrel::VQS {

struct SyntaxErrorElem {
    int32_t kind; // 1 error, 0 warning
    VqsLexerPosBase tokenStart;
    VqsLexerPosUnmanaged readPos;
    std::wstring message;
};

class ErrorRegisterObserver : public VqsRuntimeErrorObserver {
public:
    static constexpr int maxEntries = 101;

    void SyntaxError(const wchar_t* text) override;
    void Warning(const wchar_t* text) override;

    Containers::Vector<SyntaxErrorElem> m_Errors;

private:
    void record(int32_t kind, const wchar_t* text);
};

} // namespace Omrel::VQS
