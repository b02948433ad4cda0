// Recorded values whose names and texts are hostile: every generated text either fails with the
// clear error, or is script that the analysis accepts and that, run against an agent, sends it the
// recorded locator and values back and calls nothing but the recorded method.

#include "recordgen_fixture.h"
#include "support/hostile_names.h"
#include "vqs/analyse_fixture.h"

#include "omrellib/_utf8.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsquote.h"

using namespace vqstest;

namespace {

const wchar_t* const prelude = L"function f() { throw 'f was called'; }\r\n";

class RecordRoundTrip : public RecordGenTest, public testing::WithParamInterface<std::wstring> {
protected:
    const std::wstring& name() const { return GetParam(); }
    // "a.b" after "=>" reads a and then its b: the fake agent answers no such path.
    bool runs() const { return name().find(L'.') == std::wstring::npos; }

    // The generated text, accepted by the analysis and run after a function f that it must not call.
    void run(const std::wstring& text)
    {
        SCOPED_TRACE(Omrel::toUtf8(text));
        Analysed analysed(text);
        EXPECT_TRUE(analysed.errors().empty()) << Omrel::toUtf8(analysed.errors().front());
        Interp s(prelude + text);
        EXPECT_EQ(s.error(), L"");
        EXPECT_TRUE(reporter.errors.empty()) << Omrel::toUtf8(reporter.errors.front());
    }

    // The name as a property name and as text, with numbers of every size: three levels deep.
    VqsValue carrying() const
    {
        return obj({{name(), VqsValue(name())},
                    {L"numbers", arr({VqsValue(0), VqsValue(-1.5), VqsValue(1e-7), VqsValue(123456789012345.0),
                                      VqsValue(1e300), VqsValue(true), VqsValue(), VqsValue(L"")})},
                    {L"inner", obj({{name(), VqsValue(1)}})}});
    }

    // Parts that carry the name as the component's name and index, as a property name, and as
    // the class name, unless that is an identifier: the call of a class that no description
    // answers would not run.
    VqsValue locatorCarrying() const
    {
        const VqsValue locator = VqsLocatorClass::constructorFuncImp();
        VqsLocatorImp::joinLocators(locator, simpleLocator(L"FlexPanel", VqsValue(name()), name()));
        VqsLocatorImp::joinLocators(locator, propertyListLocator(obj({{name(), VqsValue(name())}})));
        if (!vqsIsIdentifier(name()))
            VqsLocatorImp::joinLocators(locator, simpleLocator(name(), VqsValue(name()), name()));
        return locator;
    }

    // Either the text, or the error for a name that cannot stand after "=>".
    std::wstring textOrNameError(Generator generate, const VqsValue& event, const std::wstring& what)
    {
        const std::wstring text = generated(generate, event);
        if (!text.starts_with(L"error: "))
            return text;
        EXPECT_EQ(text, L"error: The recorded " + what + L" name \"" + quoteStr(name()) + L"\" is not an identifier");
        return L"";
    }
};

TEST_P(RecordRoundTrip, MethodName)
{
    const std::wstring text = textOrNameError(genRecordText, action(name(), arr({})), L"method");
    if (text.empty() || !runs())
        return;
    run(text);
    ASSERT_EQ(agent.requests.size(), 1u);
    EXPECT_EQ(agent.requests[0].payload.getProperty(nullptr, L"method").toString(nullptr), name());
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_P(RecordRoundTrip, LocatorAndArguments)
{
    const VqsValue locator = locatorCarrying();
    const VqsValue args = arr({carrying(), VqsValue(name()), nestedArrays(4, obj({{name(), VqsValue(name())}}))});
    const std::wstring text = generated(genRecordText, obj({{L"locator", locator}, {L"method", VqsValue(L"select")},
                                                            {L"args", args}}));
    run(text);
    ASSERT_EQ(agent.requests.size(), 1u);
    const VqsValue payload = agent.requests[0].payload;
    EXPECT_EQ(payload.getProperty(nullptr, L"method").toString(nullptr), L"select");
    EXPECT_TRUE(deepEqual(payload.getProperty(nullptr, L"args"), args));
    const VqsValue sentParts = payload.getProperty(nullptr, L"locator");
    const VqsValueVector& parts = static_cast<const VqsLocatorImp*>(locator.getImp())->parts();
    ASSERT_EQ(sentParts.getProperty(nullptr, L"length").toNumber(), static_cast<double>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_TRUE(deepEqual(sentParts.getProperty(nullptr, std::to_wstring(i)), parts[i])) << i;
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_P(RecordRoundTrip, CheckedProperties)
{
    const VqsValue expected = carrying();
    const VqsValue checked = checkedProperty(name(), expected);
    for (const VqsValue& event : {verification({checked}), verification({checked, checked})}) {
        const std::wstring text = textOrNameError(genVerifyText, event, L"property");
        if (text.empty() || !runs())
            continue;
        agent.answer = {768, expected};
        run(text);
        EXPECT_FALSE(reporter.messages.empty());
        for (const VqsAgentMessage& request : agent.requests)
            EXPECT_EQ(request.payload.getProperty(nullptr, L"property").toString(nullptr), name());
    }
}

TEST_P(RecordRoundTrip, TableRows)
{
    const VqsValue event = tabularCheck(VqsValue(3), {arr({VqsValue(name()), carrying()}), arr({})});
    event.setProperty(nullptr, L"fromRow", VqsValue(-2));
    event.setProperty(nullptr, L"toRow", VqsValue(7));
    event.setProperty(nullptr, L"locator", locatorCarrying());
    agent.answer = {768, event.getProperty(nullptr, L"values")};
    run(generated(genTabularVerifyText, event));
    ASSERT_EQ(agent.requests.size(), 1u);
    EXPECT_TRUE(deepEqual(agent.requests[0].payload.getProperty(nullptr, L"args"), arr({VqsValue(-2), VqsValue(7)})));
    EXPECT_EQ(reporter.messages.size(), 1u);
}

std::string nameLabel(const testing::TestParamInfo<std::wstring>& info)
{
    return hostileNameLabel(info.index, info.param);
}

INSTANTIATE_TEST_SUITE_P(HostileNames, RecordRoundTrip, testing::ValuesIn(hostileNames()), nameLabel);

} // namespace
