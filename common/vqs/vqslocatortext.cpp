// The text form of a locator, as scripts print it and as actions are reported: the parts joined
// by "->", a simple part as a call of its class, FlexButton("OK","2"), any other part as the
// property list that builds it, new Locator({automationName:"Login",label:"OK"}). Either form
// builds the same part again when the text runs.

#include "vqs/vqslocator.h"

#include "vqs/vqsbridge.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsquote.h"
#include "vqs/vqsscripttext.h"

namespace Omrel::VQS {

namespace {

const wchar_t* const anyClassName = L"any";

// The name a simple part is written as a call of, or empty when the call would not compose the
// part: a name the parser does not read as an identifier, or that of a Global function that no
// described class hides, which the call would run instead (filePutContents, openBrowser, ...).
std::wstring callableClassName(const VqsValue& part)
{
    const VqsValue className = part.getProperty(nullptr, L"automationClassName");
    if (className.isEmpty())
        return anyClassName;
    const std::wstring name = className.toString(nullptr);
    const bool runsAFunction = vqsGlobalClass.findMethod(name) && !vqsDescribedClassExists(name);
    return vqsIsIdentifier(name) && !runsAFunction ? name : std::wstring();
}

std::wstring simplePartText(const std::wstring& className, const VqsValue& part)
{
    std::wstring text = className + L"(" + part.getProperty(nullptr, L"automationName").toPrintableString(1);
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
        text += propertyNameLiteral(it.key()) + L":" + VqsValue(it.data()).toPrintableString(1);
        vqsScriptTextStep(text);
    }
    return text + L"})";
}

std::wstring partText(const VqsValue& part)
{
    if (!isSimpleLocatorPart(part))
        return propertyListPartText(part);
    const std::wstring className = callableClassName(part);
    return className.empty() ? propertyListPartText(part) : simplePartText(className, part);
}

} // namespace

std::wstring VqsLocatorImp::text() const
{
    std::wstring text;
    for (const VqsValue& part : parts()) {
        if (!text.empty())
            text += L"->";
        text += partText(part);
        vqsScriptTextStep(text);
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
