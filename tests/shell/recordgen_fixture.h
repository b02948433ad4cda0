#pragma once
// Recorded events built as the agent link decodes them, with the shipped class descriptions
// loaded, and what a generator makes of one: its text or the message of the error it fails with.

#include "vqs/locator_fixture.h"
#include "support/value_builders.h"

#include "ide/vqrecordgen.h"
#include "omrellib/_exception.h"
#include "vqs/vqssignals.h"

#include <string>
#include <vector>

namespace vqstest {

using Generator = std::wstring (*)(const VqsValue&);

const wchar_t* const constLiteralProp = L"___constliteral___";

inline VqsValue button()
{
    return simpleLocator(L"FlexButton", VqsValue(L"OK"));
}

inline VqsValue constLiteral(const std::wstring& text)
{
    return obj({{constLiteralProp, VqsValue(text)}});
}

inline VqsValue action(const std::wstring& method, const VqsValue& args)
{
    return obj({{L"locator", button()}, {L"method", VqsValue(method)}, {L"args", args}});
}

inline VqsValue checkedProperty(const std::wstring& name, const VqsValue& value)
{
    return obj({{L"name", VqsValue(name)}, {L"value", value}});
}

inline VqsValue verification(const std::vector<VqsValue>& properties)
{
    return obj({{L"locator", button()}, {L"propList", arr(properties)}});
}

inline VqsValue tabularCheck(const VqsValue& mode, const std::vector<VqsValue>& rows)
{
    return obj({{L"locator", button()}, {L"verifyMode", mode}, {L"values", arr(rows)}});
}

// An array holding the elements, whose "length" says otherwise.
inline VqsValue arrayClaiming(int length, const std::vector<VqsValue>& elements)
{
    const VqsValue array = arr(elements);
    array.setProperty(nullptr, L"length", VqsValue(length));
    return array;
}

// The value in arrays `levels` deep: [[...[value]...]].
inline VqsValue nestedArrays(int levels, const VqsValue& value)
{
    VqsValue nested = value;
    for (int i = 0; i < levels; ++i)
        nested = arr({nested});
    return nested;
}

// The generated text, or "error: " and the error's message (a script error's with its class).
inline std::wstring generated(Generator generate, const VqsValue& event)
{
    try {
        return generate(event);
    } catch (const VqsThrowSignal& signal) {
        return L"error: " + signal.value.getClass()->name() + L": " + signal.message;
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        return L"error: " + e.message;
    }
}

class RecordGenTest : public LocatorTest {
protected:
    void SetUp() override
    {
        LocatorTest::SetUp();
        connectAgent();
    }
};

} // namespace vqstest
