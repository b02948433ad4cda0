/*
 * Makes a script function usable as a value that can be called and described. execute passes the
 * object itself to the parser's execFuncCall, so the body runs there and not here, and
 * getSelfSignature builds its text from the stored parameter names.
 */
#include "vqs/vqsfunc.h"

#include "omrellib/_assert.h"
#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

VqsFuncClass vqsFuncClass;

VqsClassRTI* VqsFuncImp::getClass() const
{
    return &vqsFuncClass;
}

std::wstring VqsFuncImp::toString(VqsParserBase*) const
{
    return L"";
}

VqsValue VqsFuncImp::execute(VqsParserBase* parser, const VqsValueVector& args)
{
    // Script code runs only inside an interpreter.
    DBG_ASSERT(parser);
    return parser->execFuncCall(this, args);
}

// The name comes from the caller because the object stores none: "f" with parameters a and b gives
// "f(a,b)", and without parameters "f()". It succeeds in every case.
bool VqsFuncImp::getSelfSignature(VqsParserBase*, const std::wstring& name, std::wstring& signature,
                                  std::wstring& descriptionOut) const
{
    signature = name + L"(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0)
            signature += L",";
        signature += params[i];
    }
    signature += L")";
    descriptionOut = description;
    return true;
}

VqsFuncClass::VqsFuncClass()
{
    setName(L"Function", L"object");
    unregisterMethod(L"Object");
    // No constructor function is offered, unlike FileStream's class, which sets one.
    constructorFunc = nullptr;
}

} // namespace Omrel::VQS
