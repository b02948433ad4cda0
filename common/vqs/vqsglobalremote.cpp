// The Global functions that choose the application under test and send it the requests that are
// not actions on a component: a presence test, a call into its host and an agent option.

#include "vqs/vqsglobal.h"

#include "omrellib/_debug.h"
#include "vqagentcmd.h"
#include "vqs/vqsagentlink.h"
#include "vqs/vqsagentrequest.h"
#include "vqs/vqsarray.h"
#include "vqs/vqserror.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsparserbase.h"

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

const wchar_t* const callFailed = L"Call failed: ";

VqsValue newPayload()
{
    return VqsValue::newComplex(new VqsObjectImp);
}

// A global method the agent runs on the component that the locator names.
VqsValue execRemoteGlobalMethod(VqsParserBase* parser, const std::wstring& name, const VqsValue& locator,
                                const VqsValueVector& args)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    auto* imp = locator.isObject() ? dynamic_cast<VqsLocatorImp*>(locator.getImp()) : nullptr;
    if (!imp)
        throwVqsTypeError(L"Parameter of type Locator is expected.");
    const VqsValue payload = newPayload();
    payload.setProperty(parser, L"method", VqsValue(name));
    payload.setProperty(parser, L"locator", VqsArrayImp::createFromVector(imp->parts()));
    payload.setProperty(parser, L"args", VqsArrayImp::createFromVector(args));
    // The text first: the trace lock comes after the values' lock, never before.
    const std::wstring text = payload.toPrintableString(3);
    DBG_TRACE(L"Calling global method %s(%s)", name.c_str(), text.c_str());
    return sendActMessageToAgent(acGlobalMethod, payload, L"", callFailed + name,
                                 VqsGlobalImp::getErrorMode(OP_ACTION));
}

} // namespace

VqsValue VqsGlobalImp::selectApp(VqsParserBase* parser, const VqsValue& appId)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    VqsAgentLink* link = getVqsAgentLink();
    return VqsValue(link != nullptr && link->selectApp(appId.toString(parser)));
}

VqsValue VqsGlobalImp::isAppConnected(VqsParserBase* parser, const VqsValue& appId)
{
    if (parser->isAnalyseMode())
        return VqsValue(false);
    VqsAgentLink* link = getVqsAgentLink();
    return VqsValue(link != nullptr && link->appConnected(appId.toString(parser)));
}

VqsValue VqsGlobalImp::isPresent(VqsParserBase* parser, const VqsValue& locator)
{
    return execRemoteGlobalMethod(parser, L"isPresent", locator, VqsValueVector());
}

VqsValue VqsGlobalImp::externalCall(VqsParserBase* parser, const VqsValueVector& args)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    // Without a name there is nothing to call.
    if (args.empty())
        throwVqsError(L"externalCall() needs the name of the function to call");
    const std::wstring name = args[0].toString(parser);
    const VqsValue params = VqsArrayImp::createFromVector(args);
    const VqsValue payload = newPayload();
    payload.setProperty(parser, L"params", params);
    const std::wstring text = params.toPrintableString(3);
    DBG_TRACE(L"externalCall %s(%s)", name.c_str(), text.c_str());
    return sendActMessageToAgent(acExternalCall, payload, L"", callFailed + name, getErrorMode(OP_ACTION));
}

VqsValue VqsGlobalImp::setMaxValueNesting(VqsParserBase* parser, const VqsValue& maxNesting)
{
    if (parser->isAnalyseMode())
        return VqsValue();
    const VqsValue payload = newPayload();
    payload.setProperty(parser, L"option", VqsValue(L"maxValueNesting"));
    payload.setProperty(parser, L"value", VqsValue(maxNesting.toInt32()));
    return sendActMessageToAgent(acAgentOption, payload, L"", L"Could not set Agent option.",
                                 getErrorMode(OP_ACTION));
}

} // namespace Omrel::VQS
