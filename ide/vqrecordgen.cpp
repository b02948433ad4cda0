#include "ide/vqrecordgen.h"

#include "omrellib/_misc.h"
#include "omrellib/_wformat.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqslexer.h"
#include "vqs/vqslocator.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsquote.h"
#include "vqs/vqsscripttext.h"

#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <vector>

using namespace Omrel::VQS;

namespace {

const wchar_t* const constLiteralProp = L"___constliteral___";
constexpr int argumentDepth = 5;
constexpr int rowDepth = 3;
// Characters of one recorded text, and elements walked for it: far beyond any step a tester
// records, reached only by values whose shared parts repeat over and over.
constexpr size_t textLimit = 4 * 1024 * 1024;

// A property of a recorded value. A Locator answers every name by asking the agent, from whatever
// thread: as recorded data it holds no properties.
VqsValue property(const VqsValue& value, const std::wstring& name)
{
    if (value.getClass() == &vqsLocatorClass)
        return VqsValue();
    return value.getProperty(nullptr, name);
}

// How many elements of a recorded array to write: its "length" (the TypeError "Invalid conversion"
// unless that is a number or a boolean) truncated, but no more than the elements it holds, since
// the length is the agent's word.
int elementCount(const VqsValue& array)
{
    const double length = static_cast<double>(property(array, VqsObjectImp::LENGTH_PROP_NAME));
    const auto* object = array.isObject() ? dynamic_cast<const VqsObjectImp*>(array.getImp()) : nullptr;
    return object ? object->elementCountBelow(length) : 0;
}

VqsValue element(const VqsValue& array, int index)
{
    return property(array, Omrel::intToString(index, 10));
}

// The text of the component a step acts on. Only a Locator writes an expression that names one:
// the text of any other value would stand in the script as code.
std::wstring locatorText(const VqsValue& event)
{
    const VqsValue locator = property(event, L"locator");
    if (locator.getClass() != &vqsLocatorClass || static_cast<const VqsLocatorImp*>(locator.getImp())->parts().empty())
        throw VqsException(L"The recorded step names no component: its \"locator\" is not a Locator with parts");
    return locator.toString(nullptr);
}

// A name that stands after "=>", where the parser takes an identifier, or identifiers joined by ".".
std::wstring memberName(const VqsValue& name, const wchar_t* what)
{
    const std::wstring text = name.toString(nullptr);
    std::vector<std::wstring> identifiers;
    boost::algorithm::split(identifiers, text, [](wchar_t c) { return c == L'.'; });
    if (!std::all_of(identifiers.begin(), identifiers.end(), vqsIsIdentifier))
        throw VqsException(L"The recorded " + std::wstring(what) + L" name \"" + quoteStr(text) +
                           L"\" is not an identifier");
    return text;
}

} // namespace

std::wstring encodeArgument(const VqsValue& value)
{
    const VqsScriptTextScope scope(textLimit);
    std::wstring text = value.getClass() == &vqsObjectClass && value.hasProperty(constLiteralProp)
                            ? value.getProperty(nullptr, constLiteralProp).toString(nullptr)
                            : value.toPrintableString(argumentDepth);
    vqsScriptTextStep(text);
    return text;
}

std::wstring genRecordText(const VqsValue& event)
{
    const VqsScriptTextScope scope(textLimit);
    std::wstring text = locatorText(event) + L"=>";
    text += memberName(property(event, L"method"), L"method") + L"(";
    const VqsValue args = property(event, L"args");
    const int count = elementCount(args);
    for (int i = 0; i < count; ++i) {
        const std::wstring argument = encodeArgument(element(args, i));
        text += argument;
        if (i < count - 1)
            text += L",";
        else if (argument.empty() && count >= 2)
            text.pop_back();
        vqsScriptTextStep(text);
    }
    return text + L");";
}

std::wstring genVerifyText(const VqsValue& event)
{
    const VqsScriptTextScope scope(textLimit);
    const VqsValue properties = property(event, L"propList");
    const int count = elementCount(properties);
    if (count <= 0)
        return L"";
    const std::wstring locator = locatorText(event);
    std::wstring text = count == 1 ? L"" : L"var comp = " + locator + L";\r\n";
    const std::wstring prefix = count == 1 ? locator + L"=>" : L"comp=>";
    for (int i = 0; i < count; ++i) {
        const VqsValue checked = element(properties, i);
        const std::wstring name = memberName(property(checked, L"name"), L"property");
        // The expected values of names up to eight characters long start in one column.
        const size_t spaces = count == 1 ? 0 : name.size() >= 9 ? 1 : 9 - name.size();
        text += L"verifyEqual(" + prefix + name + L"," + std::wstring(spaces, L' ') +
                encodeArgument(property(checked, L"value")) + L");\r\n";
        vqsScriptTextStep(text);
    }
    return text;
}

std::wstring genTabularVerifyText(const VqsValue& event)
{
    const VqsScriptTextScope scope(textLimit);
    const int mode = property(event, L"verifyMode").toInt32();
    const VqsValue rows = property(event, L"values");
    const int count = elementCount(rows);
    std::wstring text = L"var comp = " + locatorText(event) + L";\r\nverifyEqual(comp=>getTabularData(";
    if (mode == 2)
        text += L"comp=>automationTabularData.firstVisibleRow,comp=>automationTabularData.lastVisibleRow)";
    else if (mode == 3)
        text += Omrel::formatWide(L"%d,%d)", property(event, L"fromRow").toInt32(),
                                  property(event, L"toRow").toInt32());
    else
        text += L")";
    text += L",\r\n[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += L" ";
        text += element(rows, i).toPrintableString(rowDepth);
        if (i < count - 1)
            text += L",\r\n";
        vqsScriptTextStep(text);
    }
    return text + L"]);\r\n";
}
