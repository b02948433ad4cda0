// Printed objects and locators are script text: run, they give the value that was printed, whatever
// names its properties and parts carry.

#include "locator_fixture.h"
#include "omrellib/_utf8.h"
#include "support/hostile_names.h"
#include "support/value_builders.h"
#include "vqs/vqslexer.h"

#include <gtest/gtest.h>

using namespace vqstest;

namespace {

class PrintableReadBack : public LocatorTest, public testing::WithParamInterface<std::wstring> {
public:
    // The value of the text run as a script, after a function f that no text may call.
    static VqsValue readBack(const std::wstring& text)
    {
        Interp s(L"function f() { throw 'f was called'; }\nvar r = " + text + L";");
        s.run();
        return s.global(L"r");
    }
};

std::string nameLabel(const testing::TestParamInfo<std::wstring>& info)
{
    return hostileNameLabel(info.index, info.param);
}

TEST_P(PrintableReadBack, ObjectWithTheName)
{
    const VqsValue value = obj({{GetParam(), VqsValue(L"v")}, {L"inner", obj({{GetParam(), VqsValue(1)}})}});
    const std::wstring text = value.toPrintableString(3);
    EXPECT_TRUE(deepEqual(readBack(text), value)) << Omrel::toUtf8(text);
}

TEST_P(PrintableReadBack, LocatorPartWithThePropertyName)
{
    const VqsValue locator = propertyListLocator(obj({{GetParam(), VqsValue(L"v")}, {L"automationName", VqsValue(1)}}));
    const std::wstring text = locator.toPrintableString(1);
    EXPECT_TRUE(sameParts(readBack(text), locator)) << Omrel::toUtf8(text);
}

TEST_P(PrintableReadBack, LocatorPartOfTheClassName)
{
    const VqsValue locator = simpleLocator(GetParam(), VqsValue(L"x"), L"2");
    const std::wstring text = locator.toPrintableString(1);
    // An identifier stays a call of the class, which only a described class answers when it runs.
    if (vqsIsIdentifier(GetParam()))
        EXPECT_EQ(text, GetParam() + L"(\"x\",\"2\")");
    else
        EXPECT_TRUE(sameParts(readBack(text), locator)) << Omrel::toUtf8(text);
}

INSTANTIATE_TEST_SUITE_P(HostileNames, PrintableReadBack, testing::ValuesIn(hostileNames()), nameLabel);

TEST_F(LocatorTest, ADescribedClassNameIsACallThatReadsBack)
{
    const VqsValue locator = simpleLocator(L"FlexButton", VqsValue(L"x"), L"2");
    EXPECT_EQ(locator.toPrintableString(1), L"FlexButton(\"x\",\"2\")");
    EXPECT_TRUE(sameParts(PrintableReadBack::readBack(locator.toPrintableString(1)), locator));
}

} // namespace
