/*
 * Lets the interpreter build, join and inspect Locators through plain values, by passing each
 * request on to the Locator class or to vqsEnv. Joining and composing both start from a new
 * Locator.
 */
#include "vqs/vqsbridge.h"

#include "vqs/vqsenv.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

bool vqsIsLocator(const VqsValue& value)
{
    return value.getClass() == &vqsLocatorClass;
}

VqsValue vqsJoinLocators(const VqsValue& left, const VqsValue& right)
{
    const VqsValue joined = VqsLocatorClass::constructorFuncImp();
    // The order matters: the left parts must come before the right ones.
    VqsLocatorImp::joinLocators(joined, left);
    VqsLocatorImp::joinLocators(joined, right);
    return joined;
}

bool vqsDescribedClassExists(const std::wstring& name)
{
    return vqsEnv.classExists(name);
}

VqsValue vqsComposeDescribedLocator(const std::wstring& className, const VqsValueVector& args)
{
    const VqsValue locator = VqsLocatorClass::constructorFuncImp();
    const VqsValue name = args.empty() ? VqsValue() : args[0];
    // No parser is passed in, so the text conversion uses the one running on this thread.
    const std::wstring index = args.size() < 2 ? L"" : args[1].toString(VqsParserBase::runningOnThisThread());
    static_cast<VqsLocatorImp*>(locator.getImp())->addPart(name, index, className);
    return locator;
}

VqsValue vqsLocatorLastPart(const VqsValue& locator)
{
    // Must precede the unchecked cast below.
    if (!vqsIsLocator(locator))
        return VqsValue();
    const VqsValueVector& parts = static_cast<const VqsLocatorImp*>(locator.getImp())->parts();
    return parts.empty() ? VqsValue() : parts.back();
}

} // namespace Omrel::VQS
