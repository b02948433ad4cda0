#include "vqs/vqsbridge.h"

#include "vqs/vqserrorbase.h"
#include "vqs/vqsrti.h"

namespace Omrel::VQS {

namespace {
const wchar_t* const locatorClassName = L"Locator";
} // namespace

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

VqsValue vqsLocatorLastPart(const VqsValue&)
{
    // No Locator objects exist in this engine yet, so none has a part.
    return VqsValue();
}

} // namespace Omrel::VQS
