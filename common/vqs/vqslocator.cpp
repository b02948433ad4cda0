#include "vqs/vqslocator.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "vqagentcmd.h"
#include "vqs/vqsagentrequest.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsenv.h"
#include "vqs/vqserror.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsregexp.h"
#include "vqs/vqsstring.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

VqsLocatorClass vqsLocatorClass;
VqsLocatorPartClass vqsLocatorPartClass;

namespace {

const wchar_t* const automationNameProp = L"automationName";
const wchar_t* const automationClassNameProp = L"automationClassName";
const wchar_t* const automationIndexProp = L"automationIndex";

bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

VqsLocatorImp* locatorOf(const VqsValue& value)
{
    DBG_ASSERT(value.getClass()==&vqsLocatorClass);
    return static_cast<VqsLocatorImp*>(value.getImp());
}

bool isLocatorPart(const VqsValue& value)
{
    return value.getClass() == &vqsLocatorPartClass;
}

VqsValue newPart()
{
    return VqsLocatorPartClass::constructorFuncImp();
}

// The index an element name stands for ("0", "1", ...: decimal, no sign, no leading zero), or -1.
int elementIndex(const std::wstring& name)
{
    if (name.empty() || name.size() > 10 || (name[0] == L'0' && name.size() > 1))
        return -1;
    long long index = 0;
    for (const wchar_t c : name) {
        if (c < L'0' || c > L'9')
            return -1;
        index = index * 10 + (c - L'0');
    }
    return index <= INT_MAX ? static_cast<int>(index) : -1;
}

void pauseForExecutionDelay(VqsParserBase* parser)
{
    if (VqsGlobalImp::execDelayMs <= 0)
        return;
    // The Global object's own pause: stoppable, and a debugging run may break in it.
    vqsGlobalClass.callMethod(parser, vqsRunningGlobal(), L"pause", {VqsValue(VqsGlobalImp::execDelayMs)});
}

} // namespace

VqsClassRTI* VqsLocatorPartImp::getClass() const
{
    return &vqsLocatorPartClass;
}

VqsClassRTI* VqsLocatorImp::getClass() const
{
    return &vqsLocatorClass;
}

void VqsLocatorImp::cleanForGC()
{
    VqsObjectImp::cleanForGC();
    std::lock_guard lock(vqsValueCS);
    m_Parts.clear();
}

bool VqsLocatorImp::hasMethod(const std::wstring&) const
{
    return true;
}

bool VqsLocatorImp::hasProperty(const std::wstring&) const
{
    return true;
}

void VqsLocatorImp::setProperty(VqsParserBase*, const std::wstring&, const VqsValue&) {}

VqsValue VqsLocatorImp::callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args)
{
    const VqsClassRTI* cls = getClass();
    if (cls->instanceMethods.find(name) || cls->classMethods.find(name))
        return VqsObjectImp::callMethod(parser, name, args);
    if (analysing(parser))
        return VqsValue();
    const VqsValue payload = VqsObjectClass::constructorFuncImp();
    payload.setProperty(nullptr, L"method", VqsValue(name));
    payload.setProperty(nullptr, L"locator", VqsArrayImp::createFromVector(m_Parts));
    payload.setProperty(nullptr, L"args", VqsArrayImp::createFromVector(args));
    std::wstring action = toString(parser) + L"=>" + name + L"(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            action += L",";
        action += args[i].toPrintableString(2);
    }
    action += L")";
    const VqsValue result = sendActMessageToAgent(acCallMethod, payload, action, L"Action failed: " + name,
                                                  VqsGlobalImp::getErrorMode(OP_ACTION));
    pauseForExecutionDelay(parser);
    return result;
}

VqsValue VqsLocatorImp::getProperty(VqsParserBase* parser, const std::wstring& name) const
{
    if (analysing(parser))
        return VqsValue();
    const VqsValue payload = VqsObjectClass::constructorFuncImp();
    payload.setProperty(nullptr, L"property", VqsValue(name));
    payload.setProperty(nullptr, L"locator", VqsArrayImp::createFromVector(m_Parts));
    DBG_TRACE(L"Getting property %s", name.c_str());
    return sendActMessageToAgent(acGetProperty, payload, L"", L"Cannot get property " + name,
                                 VqsGlobalImp::getErrorMode(OP_PROPERTY_ACCESS));
}

bool VqsLocatorImp::getMethodSignature(VqsParserBase*, const std::wstring& name, std::wstring& signature,
                                       std::wstring& description) const
{
    // The property map stays empty, so the class alone answers for the plain object.
    if (getClass()->getMethodSignature(name, signature, description))
        return true;
    if (m_Parts.empty())
        return false;
    const std::wstring className =
        m_Parts.back().getProperty(nullptr, automationClassNameProp).toString(nullptr);
    if (className.empty())
        return false;
    // The description and its ancestors live in the environment: keep it unchanged until done.
    VqsEnv::ReadGuard guard(vqsEnv);
    const VqsEnvClass* cls = vqsEnv.findClass(className);
    if (!cls)
        return false;
    const VqsEnvMethod* method = cls->findMethod(name);
    if (!method)
        return false;
    method->getSignature(signature, description);
    return true;
}

VqsValue VqsLocatorImp::Locator(VqsParserBase*, const VqsValue& propertyList)
{
    if (propertyList.isEmpty())
        return thisValue();
    if (propertyList.getClass() != &vqsObjectClass)
        throwVqsTypeError(L"propertyList must be of Object type");
    const VqsValue part = newPart();
    const auto* source = static_cast<const VqsObjectImp*>(propertyList.getImp());
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(source->properties()); !it.atEnd; it++)
        part.setProperty(nullptr, it.key(), VqsValue(it.data()));
    addPropertyListPart(part);
    return thisValue();
}

VqsValue VqsLocatorImp::addPart(VqsParserBase* parser, const VqsValue& name, const VqsValue& index,
                                const VqsValue& className)
{
    addPart(VqsValue(name.toString(parser)), index.toString(parser), className.toString(parser));
    return VqsValue();
}

void VqsLocatorImp::addPart(const VqsValue& name, const std::wstring& index, const std::wstring& className)
{
    if (!name.isEmpty() && name.getClass() != &vqsStringClass && name.getClass() != &vqsRegExpClass)
        throwVqsTypeError(L"Locator name must be a String or RegExp");
    const VqsValue part = newPart();
    part.setProperty(nullptr, automationNameProp, name);
    if (!className.empty())
        part.setProperty(nullptr, automationClassNameProp, VqsValue(className));
    if (!index.empty())
        part.setProperty(nullptr, automationIndexProp, VqsValue(index));
    m_Parts.push_back(part);
}

void VqsLocatorImp::addPropertyListPart(const VqsValue& part)
{
    DBG_ASSERT(isLocatorPart(part));
    m_Parts.push_back(part);
}

void VqsLocatorImp::setAllParts(const VqsValue& parts)
{
    m_Parts.clear();
    const double length = static_cast<double>(parts.getProperty(nullptr, LENGTH_PROP_NAME));
    const int count = doubleToInt32(length);
    // The parts come from the agent: a hole or another kind of value is no part, and the length is
    // the peer's word, so one walk of the properties there are finds the elements below it.
    const auto* array = dynamic_cast<const VqsObjectImp*>(parts.getImp());
    if (!array)
        return;
    std::vector<std::pair<int, VqsValue>> elements;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(array->properties()); !it.atEnd; it++) {
        const int index = elementIndex(it.key());
        const VqsValue element(it.data());
        if (index >= 0 && index < count && isLocatorPart(element))
            elements.emplace_back(index, element);
    }
    std::sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& element : elements)
        m_Parts.push_back(element.second);
}

void VqsLocatorImp::joinLocators(const VqsValue& dest, const VqsValue& added)
{
    VqsLocatorImp* to = locatorOf(dest);
    const VqsLocatorImp* from = locatorOf(added);
    for (const VqsValue& part : from->m_Parts)
        to->m_Parts.push_back(part);
}

bool isSimpleLocatorPart(const VqsValue& part)
{
    DBG_ASSERT(isLocatorPart(part));
    const auto* imp = static_cast<const VqsObjectImp*>(part.getImp());
    if (!imp->hasProperty(automationClassNameProp))
        return false;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(imp->properties()); !it.atEnd; it++) {
        const std::wstring& name = it.key();
        if (name != automationNameProp && name != automationClassNameProp && name != automationIndexProp)
            return false;
    }
    return true;
}

VqsLocatorClass::VqsLocatorClass()
{
    setName(L"Locator", L"object");
    description = L"Locators reference components of the application under test. A call named after an "
                  L"automation class composes one, and the execution operator => acts on the component:\n"
                  L"<pre name=\"code\" class=\"vqs\">\n"
                  L"var myButton = FlexButton('Login');\n"
                  L"myButton=>click();\n"
                  L"trace(myButton=>label);\n"
                  L"</pre>\n"
                  L"The operator -> composes locators of nested components:\n"
                  L"<pre name=\"code\" class=\"vqs\">\n"
                  L"FlexPanel('Authors')->FlexButton('Close')=>click();\n"
                  L"</pre>";
    unregisterMethod(L"Object");
    registerImpMethod(L"Locator", &VqsLocatorImp::Locator, 1,
                      L"Locates the first application object whose properties all match the property values of "
                      L"the given Object: primitive values, RegExp patterns, or Arrays for complex properties.",
                      L"Locator(propertyList)");
    registerImpMethod(L"addPart",
                      static_cast<VqsValue (VqsLocatorImp::*)(VqsParserBase*, const VqsValue&, const VqsValue&,
                                                               const VqsValue&)>(&VqsLocatorImp::addPart),
                      3, L"Adds a locator to current object forming a multipart locator.", L"addPart(locator)");
    constructorFunc = constructorFuncImp;
}

VqsValue VqsLocatorClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsLocatorImp);
}

VqsLocatorPartClass::VqsLocatorPartClass()
{
    setName(L"LocatorPart", L"object");
    description = L"One component step of a Locator.";
    constructorFunc = constructorFuncImp;
}

VqsValue VqsLocatorPartClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsLocatorPartImp);
}

} // namespace Omrel::VQS
