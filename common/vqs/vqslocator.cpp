/*
 * Implements the script's locators: ordered lists of parts whose properties describe components of
 * the application under test. Methods of the class itself run here, while other calls and property
 * reads are packed with the parts into a payload and sent to the agent. In the parser's analyse
 * mode nothing is sent and an empty value comes back. Changes to the part list are made under
 * vqsValueCS.
 */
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

#include <mutex>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

// The addresses of these two objects serve as type tags: getClass results are compared with them
// before a value is cast or accepted as a part.
VqsLocatorClass vqsLocatorClass;
VqsLocatorPartClass vqsLocatorPartClass;

namespace {

const wchar_t* const automationNameProp = L"automationName";
const wchar_t* const automationClassNameProp = L"automationClassName";
const wchar_t* const automationIndexProp = L"automationIndex";

// A null parser counts as a real run, so a call without one does go to the agent.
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

// The parts lie outside the property map, so the base class cannot report them. Without this loop
// an object held only by m_Parts would be missing from the references.
void VqsLocatorImp::getImpReferences(Containers::Vector<VqsComplexValueImp*>& out) const
{
    VqsObjectImp::getImpReferences(out);
    for (const VqsValueStored& part : m_Parts)
        if (part.isObject())
            out.push_back(part.getImp());
}

void VqsLocatorImp::cleanForGC()
{
    VqsObjectImp::cleanForGC();
    std::lock_guard lock(vqsValueCS);
    m_Parts.clear();
}

// Returns a copy, so callers can go through it while the locator itself grows.
VqsValueVector VqsLocatorImp::parts() const
{
    VqsValueVector values;
    for (const VqsValueStored& part : m_Parts)
        values.push_back(VqsValue(part));
    return values;
}

void VqsLocatorImp::appendPart(const VqsValue& part)
{
    // Converted before the lock is taken, so that the lock covers only the push.
    const VqsValueStored stored(part);
    std::lock_guard lock(vqsValueCS);
    m_Parts.push_back(stored);
}

// Two locators are equal when their parts match pairwise in the same order. The cast also turns
// away null and objects of another kind.
bool VqsLocatorImp::compareDeep(VqsRuntimeErrorObserver* observer, const VqsObjectImp* other,
                                DeepCompareSet& visited) const
{
    const auto* locator = dynamic_cast<const VqsLocatorImp*>(other);
    if (!locator || locator->m_Parts.size() != m_Parts.size())
        return false;
    for (size_t i = 0; i < m_Parts.size(); ++i)
        if (!VqsValue(m_Parts[i]).isEqualDeep(observer, VqsValue(locator->m_Parts[i]), visited))
            return false;
    return true;
}

// Claims every name, because the methods of a component are not known here; callMethod leaves the
// decision to the agent.
bool VqsLocatorImp::hasMethod(const std::wstring&) const
{
    return true;
}

bool VqsLocatorImp::hasProperty(const std::wstring&) const
{
    return true;
}

// Assignments to a locator are dropped, and getProperty does not consult the property map.
void VqsLocatorImp::setProperty(VqsParserBase*, const std::wstring&, const VqsValue&) {}

// The class's own methods take precedence, so a component method named addPart, for instance,
// cannot be reached this way. They also run in analyse mode, since that test comes after them.
VqsValue VqsLocatorImp::callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args)
{
    const VqsClassRTI* cls = getClass();
    if (cls->instanceMethods.find(name) || cls->classMethods.find(name))
        return VqsObjectImp::callMethod(parser, name, args);
    if (analysing(parser))
        return VqsValue();
    const VqsValue payload = VqsObjectClass::constructorFuncImp();
    payload.setProperty(nullptr, L"method", VqsValue(name));
    payload.setProperty(nullptr, L"locator", VqsArrayImp::createFromVector(parts()));
    payload.setProperty(nullptr, L"args", VqsArrayImp::createFromVector(args));
    // Builds the text that describes the action: a call of click without arguments gives the
    // locator's text followed by "=>click()".
    std::wstring action = toString(parser) + L"=>" + name + L"(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            action += L",";
        action += args[i].toPrintableString(2);
    }
    action += L")";
    const VqsValue result = sendActMessageToAgent(acCallMethod, payload, action, L"Action failed: " + name,
                                                  VqsGlobalImp::getErrorMode(OP_ACTION));
    // Reached only when the send returns; an exception from it skips the delay.
    pauseForExecutionDelay(parser);
    return result;
}

// Unlike callMethod, this asks the agent even for names the class knows. It passes an empty action
// text, uses the error mode for property access and does not pause afterwards.
VqsValue VqsLocatorImp::getProperty(VqsParserBase* parser, const std::wstring& name) const
{
    if (analysing(parser))
        return VqsValue();
    const VqsValue payload = VqsObjectClass::constructorFuncImp();
    payload.setProperty(nullptr, L"property", VqsValue(name));
    payload.setProperty(nullptr, L"locator", VqsArrayImp::createFromVector(parts()));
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
    // The last part stands for the component acted on: for
    // FlexPanel('Authors')->FlexButton('Close') the methods of FlexButton are looked up. A part
    // made from a property list may carry no class name, and then there is no signature to offer.
    const std::wstring className =
        VqsValue(m_Parts.back()).getProperty(nullptr, automationClassNameProp).toString(nullptr);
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

// Returns the locator itself, so calls can be chained; an empty argument changes nothing. The
// properties are copied into a new part, so properties the script later adds to its object do not
// reach the locator.
VqsValue VqsLocatorImp::Locator(VqsParserBase*, const VqsValue& propertyList)
{
    if (propertyList.isEmpty())
        return thisValue();
    // Only the plain Object class is accepted, and the cast below relies on that.
    if (propertyList.getClass() != &vqsObjectClass)
        throwVqsTypeError(L"propertyList must be of Object type");
    const VqsValue part = newPart();
    const auto* source = static_cast<const VqsObjectImp*>(propertyList.getImp());
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(source->properties()); !it.atEnd; it++)
        part.setProperty(nullptr, it.key(), VqsValue(it.data()));
    addPropertyListPart(part);
    return thisValue();
}

// The form scripts call. It turns the name into a string first, so a RegExp passed here is not
// kept as a pattern; the overload below does keep one. It returns an empty value, so unlike
// Locator it cannot be chained.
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
    // The name is stored even when empty, whereas class and index appear only when given.
    // isSimpleLocatorPart therefore has to ask for the class name.
    part.setProperty(nullptr, automationNameProp, name);
    if (!className.empty())
        part.setProperty(nullptr, automationClassNameProp, VqsValue(className));
    if (!index.empty())
        part.setProperty(nullptr, automationIndexProp, VqsValue(index));
    appendPart(part);
}

void VqsLocatorImp::addPropertyListPart(const VqsValue& part)
{
    DBG_ASSERT(isLocatorPart(part));
    appendPart(part);
}

// Replaces the whole list. The old parts go before the new value is examined, so a value that is
// no object leaves the locator empty. The lock is released in between because appendPart takes it
// for each part.
void VqsLocatorImp::setAllParts(const VqsValue& parts)
{
    {
        std::lock_guard lock(vqsValueCS);
        m_Parts.clear();
    }
    const double length = static_cast<double>(parts.getProperty(nullptr, LENGTH_PROP_NAME));
    // The parts come from the agent: a hole or another kind of value is no part.
    const auto* elements = dynamic_cast<const VqsObjectImp*>(parts.getImp());
    if (!elements)
        return;
    for (const VqsValue& element : VqsArrayImp::presentElements(*elements, doubleToInt32(length)))
        if (isLocatorPart(element))
            appendPart(element);
}

// Goes through a copy of the added parts, so joining a locator of 2 parts to itself ends with 4
// instead of chasing its own growing list.
void VqsLocatorImp::joinLocators(const VqsValue& dest, const VqsValue& added)
{
    VqsLocatorImp* to = locatorOf(dest);
    for (const VqsValue& part : locatorOf(added)->parts())
        to->appendPart(part);
}

// True for a part that has a class name and nothing beyond name, class and index. A part with only
// a name fails, and so does one with a class and a label.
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
    // addPart is overloaded, so the cast is needed to select the form that takes the parser and
    // script values.
    registerImpMethod(L"addPart",
                      static_cast<VqsValue (VqsLocatorImp::*)(VqsParserBase*, const VqsValue&, const VqsValue&,
                                                               const VqsValue&)>(&VqsLocatorImp::addPart),
                      3, L"Adds a locator to current object forming a multipart locator.", L"addPart(locator)");
    constructorFunc = constructorFuncImp;
}

// A new locator has no parts; Locator, addPart, setAllParts or joinLocators fill it afterwards.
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

// Parts must be created here to carry the class that isLocatorPart tests; setAllParts skips
// elements of another class.
VqsValue VqsLocatorPartClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsLocatorPartImp);
}

} // namespace Omrel::VQS
