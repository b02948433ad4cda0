#pragma once
// Script-level control flow in flight: a thrown script value, a function's return, a break.
// A script's try/catch catches VqsThrowSignal only.

#include "omrellib/_exception.h"
#include "vqs/vqsplainpos.h"
#include "vqs/vqsvalue.h"

namespace Omrel::VQS {

class VqsThrowSignal : public Exceptions::OmrelLibException {
public:
    // The message is the "message" property of an error object, else the text of the value.
    VqsThrowSignal(VqsParserBase* parser, const VqsValue& value, const VqsPlainPos& position);

    VqsPlainPos pos;
    VqsValue value;
};

class VqsReturnSignal : public Exceptions::OmrelLibException {
public:
    explicit VqsReturnSignal(const VqsValue& value) : OmrelLibException(L""), value(value) {}

    VqsValue value;
};

class VqsBreakSignal : public Exceptions::OmrelLibException {
public:
    VqsBreakSignal() : OmrelLibException(L"") {}
};

} // namespace Omrel::VQS
