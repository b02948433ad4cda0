#include "vqs/vqsbridge.h"

#include "vqs/vqserrorbase.h"
#include "vqs/vqsrti.h"

namespace Omrel::VQS {

namespace {
const wchar_t* const regExpClassName = L"RegExp";
const wchar_t* const locatorClassName = L"Locator";
} // namespace

bool vqsNewRegExp(VqsParserBase* parser, const std::wstring& pattern, const std::wstring& flags, VqsValue& out)
{
    const VqsClassRTI* cls = getVqsRTI()->findClass(regExpClassName);
    if (!cls || !cls->constructorFunc)
        return false;
    VqsValue object = cls->constructorFunc();
    VqsValueVector args;
    args.push_back(VqsValue(pattern));
    args.push_back(VqsValue(flags));
    object.callMethod(parser, regExpClassName, args);
    out = object;
    return true;
}

bool vqsIsLocator(const VqsValue& value)
{
    return value.isObject() && value.getClass()->name() == locatorClassName;
}

VqsValue vqsJoinLocators(const VqsValue&, const VqsValue&)
{
    throw VqsException(L"Locator composition is not available: the Locator class is not built in");
}

bool vqsDescribedClassExists(const std::wstring&)
{
    // No class descriptions are loaded into this engine yet.
    return false;
}

VqsValue vqsComposeDescribedLocator(const std::wstring& className, const VqsValueVector&)
{
    throw VqsException(L"Cannot compose a locator for " + className + L": the Locator class is not built in");
}

} // namespace Omrel::VQS
