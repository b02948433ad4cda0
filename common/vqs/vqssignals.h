#pragma once
// Script-level control flow in flight: a thrown script value, a break.
// A script's try/catch catches VqsThrowSignal only.

#include "vqs/vqserrorbase.h"
#include "vqs/vqsvalue.h"

namespace Omrel::VQS {

class VqsThrowSignal : public VqsExceptionWithPos {
public:
    // The message is the "message" property of an error object, else the text of the value.
    VqsThrowSignal(VqsParserBase* parser, const VqsValue& value, const VqsLexerPosBase& position);

    VqsValue value;
};

class VqsBreakSignal : public VqsException {
public:
    VqsBreakSignal() : VqsException(L"") {}
};

} // namespace Omrel::VQS
