#pragma once
// A function declared in a script, as a value: where its body is, its parameter names and the
// comment before its declaration. The interpreter runs it; it prints as the empty text.

#include "omrellib/_vector.h"
#include "vqs/vqsobject.h"
#include "vqs/vqslexerpos.h"

#include <string>

namespace Omrel::VQS {

class VqsFuncImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;

    // Runs the body through the interpreter with the arguments bound to the parameters.
    VqsValue execute(VqsParserBase* parser, const VqsValueVector& args);
    // "name(a,b)" under the name the caller found the function by, and the documentation text.
    bool getSelfSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                          std::wstring& description) const;

    VqsLexerPos bodyPos;  // the body's "{"
    VqsLexerPos endPos;   // the token after the body's "}"
    Containers::Vector<std::wstring> params;
    std::wstring description;
};

class VqsFuncClass : public VqsObjectClass {
public:
    VqsFuncClass();
};

extern VqsFuncClass vqsFuncClass;

} // namespace Omrel::VQS
