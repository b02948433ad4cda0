/*
 * Defines the class objects of the script errors and the functions that throw them from built-in
 * code. Each throw function goes through raise, which makes an empty error object, calls its
 * script constructor method to fill in the properties, notes the position and throws the signal.
 * The virtual getClass lets one initError serve all the classes.
 */
#include "vqs/vqserror.h"

#include "vqs/vqsparserbase.h"
#include "vqs/vqssignals.h"

namespace Omrel::VQS {

// Built in this order, destroyed in the reverse one.
VqsErrorClass vqsErrorClass;
// The name given here also names the constructor method, and raise calls that method by the class
// name, so the two must stay equal.
VqsSyntaxErrorClass vqsSyntaxErrorClass(L"SyntaxError", &VqsSyntaxErrorImp::SyntaxError);
VqsRangeErrorClass vqsRangeErrorClass(L"RangeError", &VqsRangeErrorImp::RangeError);
VqsReferenceErrorClass vqsReferenceErrorClass(L"ReferenceError", &VqsReferenceErrorImp::ReferenceError);
VqsTypeErrorClass vqsTypeErrorClass(L"TypeError", &VqsTypeErrorImp::TypeError);
VqsAssertErrorClass vqsAssertErrorClass(L"AssertError", &VqsAssertErrorImp::AssertError);

VqsClassRTI* VqsErrorImp::getClass() const { return &vqsErrorClass; }
VqsClassRTI* VqsSyntaxErrorImp::getClass() const { return &vqsSyntaxErrorClass; }
VqsClassRTI* VqsRangeErrorImp::getClass() const { return &vqsRangeErrorClass; }
VqsClassRTI* VqsReferenceErrorImp::getClass() const { return &vqsReferenceErrorClass; }
VqsClassRTI* VqsTypeErrorImp::getClass() const { return &vqsTypeErrorClass; }
VqsClassRTI* VqsAssertErrorImp::getClass() const { return &vqsAssertErrorClass; }

VqsValue VqsErrorImp::Error(VqsParserBase* parser, const VqsValue& message)
{
    return initError(parser, message);
}

// Takes "name" from the object's real class, so a VqsRangeErrorImp gets "RangeError". The message
// is converted to text first, whatever type the script passed.
VqsValue VqsErrorImp::initError(VqsParserBase* parser, const VqsValue& message)
{
    VqsObjectImp::setProperty(parser, L"name", VqsValue(getClass()->name()));
    VqsObjectImp::setProperty(parser, L"message", VqsValue(message.toString(parser)));
    return thisValue();
}

VqsErrorClass::VqsErrorClass()
{
    setName(L"Error", nullptr);
    // Replaces the constructor method inherited from the object class. Subclasses run this
    // constructor first, then drop "Error" in the same way and set their own constructorFunc.
    unregisterMethod(L"Object");
    registerImpMethod(L"Error", &VqsErrorImp::Error, 1, L"Creates a new Error object.", L"new Error(message)");
    constructorFunc = constructorFuncImp;
}

// The new object has no "name" or "message" until the constructor method is called on it.
VqsValue VqsErrorClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsErrorImp);
}

void setErrorPos(VqsErrorImp* error)
{
    if (VqsParserBase* parser = VqsParserBase::runningOnThisThread())
        error->m_ErrorPos = parser->tokenStartPosition();
}

namespace {

// Takes error classes only: the cast below relies on constructorFunc making a VqsErrorImp or a
// class derived from it.
[[noreturn]] void raise(const VqsClassRTI& errorClass, const std::wstring& message)
{
    const VqsValue error = errorClass.constructorFunc();
    error.callMethod(nullptr, errorClass.name(), VqsValueVector{VqsValue(message)});
    auto* imp = static_cast<VqsErrorImp*>(error.getImp());
    // Must come before the throw, which passes the position on beside the error value.
    setErrorPos(imp);
    throw VqsThrowSignal(nullptr, error, imp->m_ErrorPos);
}

} // namespace

void throwVqsError(const std::wstring& message) { raise(vqsErrorClass, message); }
void throwVqsSyntaxError(const std::wstring& message) { raise(vqsSyntaxErrorClass, message); }
void throwVqsRangeError(const std::wstring& message) { raise(vqsRangeErrorClass, message); }
void throwVqsReferenceError(const std::wstring& message) { raise(vqsReferenceErrorClass, message); }
void throwVqsTypeError(const std::wstring& message) { raise(vqsTypeErrorClass, message); }
void throwVqsAssertError(const std::wstring& message) { raise(vqsAssertErrorClass, message); }

} // namespace Omrel::VQS
