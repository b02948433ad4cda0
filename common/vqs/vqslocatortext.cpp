// The text form of a locator, as scripts print it and as actions are reported: the parts joined
// by "->", a simple part as a call of its class, FlexButton("OK","2"), any other part as the
// property list that builds it, new Locator({automationName:"Login",label:"OK"}).

#include "vqs/vqslocator.h"

#include "vqs/vqsparserbase.h"

namespace Omrel::VQS {

namespace {

std::wstring simplePartText(const VqsValue& part)
{
    const VqsValue className = part.getProperty(nullptr, L"automationClassName");
    std::wstring text = className.isEmpty() ? L"any" : className.toString(nullptr);
    text += L"(" + part.getProperty(nullptr, L"automationName").toPrintableString(1);
    const VqsValue index = part.getProperty(nullptr, L"automationIndex");
    if (!index.isEmpty())
        text += L"," + index.toPrintableString(1);
    return text + L")";
}

std::wstring propertyListPartText(const VqsValue& part)
{
    std::wstring text = L"new Locator({";
    const auto* imp = static_cast<const VqsObjectImp*>(part.getImp());
    bool first = true;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(imp->properties()); !it.atEnd; it++) {
        if (!first)
            text += L",";
        first = false;
        text += it.key() + L":" + VqsValue(it.data()).toPrintableString(1);
    }
    return text + L"})";
}

} // namespace

std::wstring VqsLocatorImp::text() const
{
    std::wstring text;
    for (const VqsValue& part : parts()) {
        if (!text.empty())
            text += L"->";
        text += isSimpleLocatorPart(part) ? simplePartText(part) : propertyListPartText(part);
    }
    return text;
}

std::wstring VqsLocatorImp::toString(VqsParserBase* parser) const
{
    if (parser && parser->isAnalyseMode())
        return L"";
    return text();
}

std::wstring VqsLocatorImp::toPrintableString(int) const
{
    return text();
}

} // namespace Omrel::VQS
