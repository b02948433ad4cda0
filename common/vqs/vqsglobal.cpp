/*
 * Fills each new Global with the properties a script starts from and decides what a bare call
 * means. A name that belongs to a class of the application under test composes a locator; other
 * names go on to the ordinary object dispatch. The waitfor timeout is an ordinary property, so it
 * belongs to one Global, while the static members are shared and outlive it. Of those, startingRun
 * resets the run settings and clocks, and the value map is emptied separately by cleanGlobalVals.
 */
#include "vqs/vqsglobal.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "vqs/vqsbridge.h"
#include "vqs/vqsfilemode.h"
#include "vqs/vqsmath.h"
#include "vqs/vqsuidutil.h"

#include <ctime>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {
const wchar_t* const waitTimeoutName = L"__wait_timeout";
} // namespace

// One entry per operation. The modes begin at 1, so an operation added without its own initializer
// would hold 0, which is neither mode.
ErrorMode VqsGlobalImp::errorModes[OP_COUNT] = {EM_NOTHROW, EM_NOTHROW, EM_NOTHROW};
int32_t VqsGlobalImp::execDelayMs = 0;
DateTime::GDateTime VqsGlobalImp::startupTime;
std::chrono::steady_clock::time_point VqsGlobalImp::runClockStart = std::chrono::steady_clock::now();
Containers::Map<std::wstring, VqsValue> VqsGlobalImp::globalVals;
std::mutex VqsGlobalImp::globalValsMutex;

VqsGlobalClass vqsGlobalClass;

VqsGlobalImp::VqsGlobalImp()
{
    storeProp(L"NaN", VqsValue(VqsValue::_NAN_));
    for (int i = 0; i < globalPropertyCount; ++i)
        storeProp(globalProperties[i].name, VqsValue(globalProperties[i].value));
    // The null parser is fine here because setWaitTimeout ignores that argument.
    setWaitTimeout(nullptr, VqsValue(defaultWaitTimeoutMs));
    vqsSeedRandom(static_cast<unsigned>(std::time(nullptr)));
    storeProp(L"Math", VqsValue::newComplex(new VqsMathImp));
    storeProp(L"UIDUtil", VqsValue::newComplex(new VqsUIDUtilImp));
    createFileModes(*this);
}

VqsClassRTI* VqsGlobalImp::getClass() const
{
    return &vqsGlobalClass;
}

bool VqsGlobalImp::hasBuiltInMethod(const std::wstring& name) const
{
    return vqsDescribedClassExists(name) || VqsObjectImp::hasBuiltInMethod(name);
}

VqsValue VqsGlobalImp::callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args)
{
    // Asked before the normal dispatch, so the application's class wins over a function of the
    // same name.
    if (vqsDescribedClassExists(name))
        return vqsComposeDescribedLocator(name, args);
    return VqsObjectImp::callMethod(parser, name, args);
}

bool VqsGlobalImp::getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                                      std::wstring& description) const
{
    if (VqsObjectImp::getMethodSignature(parser, name, signature, description))
        return true;
    if (!vqsDescribedClassExists(name))
        return false;
    // A class Button, for example, yields "Button(automationName[,automationIndex])".
    signature = name + L"(automationName[,automationIndex])";
    description = L"Compose locator for automation class " + name;
    return true;
}

VqsValue VqsGlobalImp::getWaitTimeout(VqsParserBase*)
{
    return readProp(waitTimeoutName);
}

VqsValue VqsGlobalImp::setWaitTimeout(VqsParserBase*, const VqsValue& ms)
{
    // Converted first, so that the stored and the returned value are both numbers, whatever type
    // the script passed.
    const VqsValue value(ms.toNumber());
    storeProp(waitTimeoutName, value);
    return value;
}

void VqsGlobalImp::startingRun()
{
    for (ErrorMode& mode : errorModes)
        mode = EM_NOTHROW;
    startupTime = DateTime::GDateTime::now();
    runClockStart = std::chrono::steady_clock::now();
    execDelayMs = 0;
}

void VqsGlobalImp::addGlobalVals(const Containers::Map<std::wstring, std::wstring>& names)
{
    std::lock_guard<std::mutex> lock(globalValsMutex);
    // The lock spans the whole loop: other users of the map see either none or all of the new
    // names.
    for (Containers::Map<std::wstring, std::wstring>::Iterator it(names); !it.atEnd; it++) {
        globalVals.remove(it.key());
        globalVals.insert(it.key(), VqsValue(it.data()));
    }
}

void VqsGlobalImp::cleanGlobalVals()
{
    std::lock_guard<std::mutex> lock(globalValsMutex);
    globalVals.clear();
}

ErrorMode VqsGlobalImp::getErrorMode(ErrorModeOperation operation)
{
    // The value indexes the array directly, so OP_COUNT itself is out of range.
    DBG_ASSERT(operation>=0 && operation<OP_COUNT);
    return errorModes[operation];
}

VqsGlobalClass::VqsGlobalClass()
{
    setName(L"Global", L"object");
    description = L"The unique object created before any script runs. Its methods and properties are "
                  L"reached directly, without naming an object.";
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    registerGlobalFunctions();
    constructorFunc = constructorFuncImp;
}

VqsValue VqsGlobalClass::constructorFuncImp()
{
    return VqsValue::newComplex(new VqsGlobalImp);
}

} // namespace Omrel::VQS
