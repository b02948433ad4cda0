#pragma once
// The script error classes (Error and its subclasses SyntaxError, RangeError, ReferenceError,
// TypeError, AssertError) and the functions through which built-in code raises them. An error
// object holds the String properties "name" and "message" and the position where it was raised.
// None of the classes is registered by name: scripts meet error objects only in catch clauses.

#include "vqs/vqsobject.h"
#include "vqs/vqslexerpos.h"

#include <string>

namespace Omrel::VQS {

class VqsErrorImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;

    // The constructor method: sets "name" to the class name and "message" to the text of message.
    VqsValue Error(VqsParserBase* parser, const VqsValue& message);
    void initPos(const VqsLexerPosBase& position) { m_ErrorPos = position; }

    VqsLexerPosBase m_ErrorPos;

protected:
    VqsValue initError(VqsParserBase* parser, const VqsValue& message);
};

class VqsSyntaxErrorImp : public VqsErrorImp {
public:
    VqsClassRTI* getClass() const override;
    VqsValue SyntaxError(VqsParserBase* parser, const VqsValue& message) { return initError(parser, message); }
};

class VqsRangeErrorImp : public VqsErrorImp {
public:
    VqsClassRTI* getClass() const override;
    VqsValue RangeError(VqsParserBase* parser, const VqsValue& message) { return initError(parser, message); }
};

class VqsReferenceErrorImp : public VqsErrorImp {
public:
    VqsClassRTI* getClass() const override;
    VqsValue ReferenceError(VqsParserBase* parser, const VqsValue& message) { return initError(parser, message); }
};

class VqsTypeErrorImp : public VqsErrorImp {
public:
    VqsClassRTI* getClass() const override;
    VqsValue TypeError(VqsParserBase* parser, const VqsValue& message) { return initError(parser, message); }
};

class VqsAssertErrorImp : public VqsErrorImp {
public:
    VqsClassRTI* getClass() const override;
    VqsValue AssertError(VqsParserBase* parser, const VqsValue& message) { return initError(parser, message); }
};

// Every error class object is a VqsErrorClass: the throw signal recognises error values by it.
class VqsErrorClass : public VqsObjectClass {
public:
    VqsErrorClass();
    static VqsValue constructorFuncImp();
};

template <class Imp>
class VqsErrorSubClass : public VqsErrorClass {
public:
    VqsErrorSubClass(const std::wstring& className, VqsValue (Imp::*constructorMethod)(VqsParserBase*, const VqsValue&))
    {
        setName(className, nullptr);
        unregisterMethod(L"Error");
        registerImpMethod(className, constructorMethod, 1, L"Creates a new " + className + L" object.",
                          L"new " + className + L"(message)");
        constructorFunc = constructorFuncImp;
    }
    static VqsValue constructorFuncImp() { return VqsValue::newComplex(new Imp); }
};

using VqsSyntaxErrorClass = VqsErrorSubClass<VqsSyntaxErrorImp>;
using VqsRangeErrorClass = VqsErrorSubClass<VqsRangeErrorImp>;
using VqsReferenceErrorClass = VqsErrorSubClass<VqsReferenceErrorImp>;
using VqsTypeErrorClass = VqsErrorSubClass<VqsTypeErrorImp>;
using VqsAssertErrorClass = VqsErrorSubClass<VqsAssertErrorImp>;

extern VqsErrorClass vqsErrorClass;
extern VqsSyntaxErrorClass vqsSyntaxErrorClass;
extern VqsRangeErrorClass vqsRangeErrorClass;
extern VqsReferenceErrorClass vqsReferenceErrorClass;
extern VqsTypeErrorClass vqsTypeErrorClass;
extern VqsAssertErrorClass vqsAssertErrorClass;

// The start of the current token of the parser running on the calling thread; with none running,
// the position stays as it was.
void setErrorPos(VqsErrorImp* error);

// Raise an error object of the class with the message as a VqsThrowSignal; they do not return.
[[noreturn]] void throwVqsError(const std::wstring& message);
[[noreturn]] void throwVqsSyntaxError(const std::wstring& message);
[[noreturn]] void throwVqsRangeError(const std::wstring& message);
[[noreturn]] void throwVqsReferenceError(const std::wstring& message);
[[noreturn]] void throwVqsTypeError(const std::wstring& message);
[[noreturn]] void throwVqsAssertError(const std::wstring& message);

} // namespace Omrel::VQS
