#pragma once
// Script values built in C++ as the agent link's decoder builds them: plain objects, arrays,
// locators of simple or property-list parts.

#include "vqs/vqsarray.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vqstest {

using namespace Omrel::VQS;

inline VqsValue obj(std::initializer_list<std::pair<std::wstring, VqsValue>> properties)
{
    const VqsValue object = VqsObjectClass::constructorFuncImp();
    for (const auto& [name, value] : properties)
        object.setProperty(nullptr, name, value);
    return object;
}

inline VqsValue arr(const std::vector<VqsValue>& elements)
{
    VqsValueVector values;
    for (const VqsValue& element : elements)
        values.push_back(element);
    return VqsArrayImp::createFromVector(values);
}

// One simple part: the class name, the name and, when not empty, the index.
inline VqsValue simpleLocator(const std::wstring& className, const VqsValue& name, const std::wstring& index = L"")
{
    const VqsValue locator = VqsLocatorClass::constructorFuncImp();
    static_cast<VqsLocatorImp*>(locator.getImp())->addPart(name, index, className);
    return locator;
}

// One part made of the properties of a plain object.
inline VqsValue propertyListLocator(const VqsValue& properties)
{
    const VqsValue locator = VqsLocatorClass::constructorFuncImp();
    static_cast<VqsLocatorImp*>(locator.getImp())->Locator(nullptr, properties);
    return locator;
}

inline bool deepEqual(const VqsValue& a, const VqsValue& b)
{
    DeepCompareSet visited;
    return a.isEqualDeep(nullptr, b, visited);
}

// Two locators with parts of equal properties, in the same order.
inline bool sameParts(const VqsValue& a, const VqsValue& b)
{
    if (a.getClass() != &vqsLocatorClass || b.getClass() != &vqsLocatorClass)
        return false;
    const VqsValueVector& left = static_cast<const VqsLocatorImp*>(a.getImp())->parts();
    const VqsValueVector& right = static_cast<const VqsLocatorImp*>(b.getImp())->parts();
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (!deepEqual(left[i], right[i]))
            return false;
    return true;
}

} // namespace vqstest
