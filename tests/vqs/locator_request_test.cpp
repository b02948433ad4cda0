// Actions and property reads on locators: the requests they make, what the agent's answers
// become, and the errors of a missing agent and of failed requests in both error modes.

#include "locator_fixture.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsarray.h"

#include <climits>

using namespace vqstest;

namespace {

// Runs scripts whose actions and property reads on locators become requests to FakeAgent, and
// checks what was sent, what value came back and what the reporter recorded. A test links the
// agent, sets its outcome and chooses error modes before it runs the script, because requests are
// made while the script runs. A reply with command 768 yields its payload; apart from a stop by
// the user, the other outcomes become an error that is registered or thrown, as the mode of the
// operation says. LocatorTest resets modes and link around a test, so settings do not leak into
// the next.
VqsValue replyObject(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& props)
{
    const VqsValue object = VqsObjectClass::constructorFuncImp();
    for (const auto& [name, value] : props)
        object.setProperty(nullptr, name, VqsValue(value));
    return object;
}

// The value must be an array, because the cast to VqsArrayImp is unchecked. Elements are read
// through their index as property name, "0", "1" and so on.
std::vector<VqsValue> elements(const VqsValue& array)
{
    std::vector<VqsValue> out;
    const int length = static_cast<VqsArrayImp*>(array.getImp())->length();
    for (int i = 0; i < length; ++i)
        out.push_back(array.getProperty(nullptr, std::to_wstring(i)));
    return out;
}

// One failed request. FakeAgent copies the reply code and properties into the reply only for
// srReplied, so they have no effect in the other rows. actionError is the full text for click; the
// text for a property read is derived from it.
struct FailureCase {
    VqsAgentConnection::SendResult result;
    int32_t replyCode;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> replyProps; // empty: null payload
    const wchar_t* actionError;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c)
{
    return os << "result " << c.result << " reply " << c.replyCode;
}

class RequestFailure : public LocatorTest, public testing::WithParamInterface<FailureCase> {
protected:
    void answerWith(const FailureCase& c)
    {
        connectAgent();
        agent.result = c.result;
        agent.answer.command = c.replyCode;
        // No properties means a null payload, not an empty object, so a refusal without any
        // payload is tested apart from one whose object lacks msg.
        agent.answer.payload = c.replyProps.empty() ? VqsValue() : replyObject(c.replyProps);
    }
};

struct TimeoutCase {
    const wchar_t* waitTimeout;
    int32_t sentMs;
};

std::ostream& operator<<(std::ostream& os, const TimeoutCase& c)
{
    return os << Omrel::toUtf8(c.waitTimeout);
}

class RequestTimeout : public LocatorTest, public testing::WithParamInterface<TimeoutCase> {};

// A wait timeout a script cannot make: put there from outside, or taken away (null).
struct NonNumberTimeout {
    const char* name;
    // A null pointer stands for deleting the property. Otherwise the function makes the value when
    // the test runs, not when the table is built.
    VqsValue (*value)();
};

void PrintTo(const NonNumberTimeout& c, std::ostream* os)
{
    *os << c.name;
}

class NonNumberWaitTimeout : public LocatorTest, public testing::WithParamInterface<NonNumberTimeout> {};

} // namespace

TEST_F(LocatorTest, WithoutAgentAnActionRegistersTheErrorAndYieldsNull)
{
    // r starts as 1, so an empty r afterwards shows that the failed action yielded null, and after
    // shows that the script went on.
    Interp s(L"var r = 1; var b = FlexButton('Login'); r = b => click(); var after = 1;");
    s.run();
    EXPECT_TRUE(s.global(L"r").isEmpty());
    EXPECT_EQ(s.num(L"after"), 1);
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Action failed: click, Agent not connected"});
    EXPECT_TRUE(reporter.actions.empty());
}

TEST_F(LocatorTest, WithoutAgentAPropertyReadRegistersTheErrorAndYieldsNull)
{
    // An installed link without a connection is the same as none.
    agent.connected = false;
    connectAgent();
    Interp s(L"var r = 1; var b = FlexPanel('P') -> FlexButton('Login'); r = b.label;");
    s.run();
    EXPECT_TRUE(s.global(L"r").isEmpty());
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Cannot get property label, Agent not connected"});
    EXPECT_TRUE(agent.requests.empty());
}

TEST_F(LocatorTest, WithoutAgentTheThrowingModesThrowCatchableErrors)
{
    setMode(OP_ACTION, EM_THROW_EXCEPTION);
    setMode(OP_PROPERTY_ACCESS, EM_THROW_EXCEPTION);
    Interp s(L"var b = FlexButton('Login'); var m = ''; var n = ''; var p = '';\n"
             L"try { b => click(1); m = 'went on'; } catch (e) { m = e.message; n = e.name; }\n"
             L"try { b => label; } catch (e) { p = e.message; }");
    s.run();
    EXPECT_EQ(s.str(L"m"), L"Action failed: click, Agent not connected");
    EXPECT_EQ(s.str(L"n"), L"Error");
    EXPECT_EQ(s.str(L"p"), L"Cannot get property label, Agent not connected");
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(LocatorTest, EachKindFollowsItsOwnErrorMode)
{
    // Actions keep the mode that SetUp() restored, so the click is registered and the script goes
    // on to the read, which throws.
    setMode(OP_PROPERTY_ACCESS, EM_THROW_EXCEPTION);
    Interp s(L"var b = FlexButton('Login'); var p = '';\n"
             L"b => click();\n"
             L"try { b => label; } catch (e) { p = e.message; }");
    s.run();
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Action failed: click, Agent not connected"});
    EXPECT_EQ(s.str(L"p"), L"Cannot get property label, Agent not connected");
}

TEST_F(LocatorTest, AnUncaughtRequestErrorEndsTheScript)
{
    setMode(OP_ACTION, EM_THROW_EXCEPTION);
    Interp s(L"var after = 0; FlexButton('Login') => click(); after = 1;");
    // error() runs the script itself, so there is no run() before it. after stays 0 because the
    // throw ends the script before the last assignment.
    EXPECT_FALSE(s.error().empty());
    EXPECT_EQ(s.num(L"after"), 0);
}

TEST_F(LocatorTest, WithoutAgentAStringWaitTimeoutIsNotRead)
{
    Interp s(L"var r = FlexButton('Login') => click();");
    // With an agent this text would be a TypeError. Here the missing connection is reported
    // instead, so the timeout must not be converted before the connection is known.
    s.parser.getGlobalObject().setProperty(&s.parser, L"__wait_timeout", VqsValue(L"soon"));
    s.run();
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Action failed: click, Agent not connected"});
}

TEST_F(LocatorTest, LocalMethodsAndPropertyAssignmentsSendNothing)
{
    connectAgent();
    Interp s(L"var b = FlexButton('Login'); b.addPart('x'); var t = b => toString(); var u = b.toString();\n"
             L"var r = (b => label = 5);");
    s.run();
    EXPECT_EQ(s.str(L"t"), L"FlexButton(\"Login\")->new Locator({automationName:\"x\"})");
    EXPECT_EQ(s.str(L"u"), L"FlexButton(\"Login\")->new Locator({automationName:\"x\"})");
    // Neither the assignment nor its value reaches the agent: the value is the one assigned.
    EXPECT_TRUE(agent.requests.empty());
    EXPECT_EQ(s.global(L"r").toNumber(), 5);
}

TEST_F(LocatorTest, AnActionSendsMethodLocatorAndArgumentsAndReportsItsText)
{
    connectAgent();
    agent.answer.payload = VqsValue(L"done");
    // The four arguments differ in kind to show that they travel unconverted: text, a number, a
    // null that still takes its place in the middle, and an array.
    Interp s(L"var b = FlexPanel('P') -> FlexButton('Login'); var r = b => select('b', 2, null, [1]);");
    s.run();
    EXPECT_EQ(s.str(L"r"), L"done");
    ASSERT_EQ(agent.requests.size(), 1u);
    const VqsAgentMessage& request = agent.requests[0];
    EXPECT_EQ(request.command, 260);
    EXPECT_EQ(request.payload.getClass(), &vqsObjectClass);
    EXPECT_EQ(request.payload.getProperty(nullptr, L"method").toString(nullptr), L"select");
    const std::vector<VqsValue> parts = elements(request.payload.getProperty(nullptr, L"locator"));
    const VqsLocatorImp* b = locatorOf(s.global(L"b"));
    ASSERT_EQ(parts.size(), 2u);
    // Compares object identity, not text: the request carries the locator's own parts and no
    // copies.
    EXPECT_EQ(parts[0].getImp(), b->parts()[0].getImp());
    EXPECT_EQ(parts[1].getImp(), b->parts()[1].getImp());
    const std::vector<VqsValue> args = elements(request.payload.getProperty(nullptr, L"args"));
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].toString(nullptr), L"b");
    EXPECT_EQ(args[1].toNumber(), 2);
    EXPECT_TRUE(args[2].isEmpty());
    EXPECT_EQ(args[3].getClass(), &vqsArrayClass);
    EXPECT_EQ(reporter.actions,
              std::vector<std::wstring>{L"FlexPanel(\"P\")->FlexButton(\"Login\")=>select(\"b\",2,null,[1])"});
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(LocatorTest, APropertyReadSendsPropertyAndLocatorAndReportsNoAction)
{
    connectAgent();
    agent.answer.payload = VqsValue(L"OK");
    Interp s(L"var r = FlexButton('Login') => label;");
    s.run();
    EXPECT_EQ(s.str(L"r"), L"OK");
    ASSERT_EQ(agent.requests.size(), 1u);
    EXPECT_EQ(agent.requests[0].command, 261);
    EXPECT_EQ(agent.requests[0].payload.getProperty(nullptr, L"property").toString(nullptr), L"label");
    EXPECT_EQ(elements(agent.requests[0].payload.getProperty(nullptr, L"locator")).size(), 1u);
    EXPECT_TRUE(agent.requests[0].payload.getProperty(nullptr, L"args").isEmpty());
    EXPECT_TRUE(reporter.actions.empty());
}

TEST_F(LocatorTest, AnActionOnALocatorWithoutPartsStillGoesToTheAgent)
{
    connectAgent();
    // Without parts the locator prints as empty text, so the action report starts with the arrow.
    Interp s(L"var r = new Locator() => click();");
    s.run();
    ASSERT_EQ(agent.requests.size(), 1u);
    EXPECT_TRUE(elements(agent.requests[0].payload.getProperty(nullptr, L"locator")).empty());
    EXPECT_EQ(reporter.actions, std::vector<std::wstring>{L"=>click()"});
}

TEST_P(RequestFailure, InNoThrowModeIsRegisteredAndYieldsNull)
{
    answerWith(GetParam());
    Interp s(L"var r = 1; r = FlexButton('Login') => click(); var q = 1; q = FlexButton('Login') => label;");
    s.run();
    EXPECT_TRUE(s.global(L"r").isEmpty());
    EXPECT_TRUE(s.global(L"q").isEmpty());
    // Cuts off what the rows have in common and keeps the reason with its comma: "Action failed:
    // click, Unknown error" leaves ", Unknown error", and a row without a message leaves ", ".
    const std::wstring reason = std::wstring(GetParam().actionError).substr(std::wstring(L"Action failed: click").size());
    EXPECT_EQ(reporter.errors, (std::vector<std::wstring>{GetParam().actionError, L"Cannot get property label" + reason}));
    EXPECT_TRUE(reporter.actions.empty());
}

TEST_P(RequestFailure, InThrowModeIsACatchableError)
{
    answerWith(GetParam());
    setMode(OP_ACTION, EM_THROW_EXCEPTION);
    Interp s(L"var m = ''; try { FlexButton('Login') => click(); } catch (e) { m = e.message; }");
    s.run();
    EXPECT_EQ(s.str(L"m"), GetParam().actionError);
    EXPECT_TRUE(reporter.errors.empty());
}

// A 769 reply gives its msg as the reason, or nothing after the comma when msg or the whole
// payload is absent. A 770 reply reads like a failed send. A cancelled request reads like a
// missing agent here because stoppedByUser is false.
INSTANTIATE_TEST_SUITE_P(Outcomes, RequestFailure, testing::Values(
    FailureCase{VqsAgentConnection::srTimedOut, 0, {}, L"Action failed: click, Remote call timed out"},
    FailureCase{VqsAgentConnection::srReplied, 769, {{L"msg", L"No such component"}, {L"stackTrace", L"at x"}},
                L"Action failed: click, No such component"},
    FailureCase{VqsAgentConnection::srReplied, 769, {{L"stackTrace", L"at x"}}, L"Action failed: click, "},
    FailureCase{VqsAgentConnection::srReplied, 769, {}, L"Action failed: click, "},
    FailureCase{VqsAgentConnection::srReplied, 770, {}, L"Action failed: click, Unknown error"},
    FailureCase{VqsAgentConnection::srFailed, 0, {}, L"Action failed: click, Unknown error"},
    FailureCase{VqsAgentConnection::srMalformed, 0, {},
                L"Action failed: click, Malformed reply from Agent, connection closed"},
    FailureCase{VqsAgentConnection::srCancelled, 0, {}, L"Action failed: click, Agent not connected"}));

// Regression: the refusal's "msg" was read as a property of whatever the agent sent, and a Locator
// answers a property read with one more request to the agent, which may refuse again.
TEST_F(LocatorTest, ARefusalThatIsNoPlainObjectAsksTheAgentNothingMore)
{
    connectAgent();
    Interp make(L"var r = FlexButton('msg');");
    make.run();
    agent.answer = {769, make.global(L"r")};
    Interp s(L"FlexButton('Login') => click();");
    s.run();
    EXPECT_EQ(agent.requests.size(), 1u);
    // A further request would first fetch the connection, so a single fetch shows that none was
    // even begun.
    EXPECT_EQ(agent.fetches, 1);
    EXPECT_EQ(reporter.errors, std::vector<std::wstring>{L"Action failed: click, "});
}

TEST_F(LocatorTest, ARequestCancelledByTheUsersStopEndsQuietly)
{
    connectAgent();
    agent.result = VqsAgentConnection::srCancelled;
    // This flag separates a stop from a lost connection: without it the same srCancelled gives
    // "Agent not connected". The throwing mode is set to show that a stop throws nothing either.
    agent.stoppedByUser = true;
    setMode(OP_ACTION, EM_THROW_EXCEPTION);
    Interp s(L"var r = 1; r = FlexButton('Login') => click();");
    s.run();
    EXPECT_TRUE(s.global(L"r").isEmpty());
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_TRUE(reporter.actions.empty());
}

TEST_P(RequestTimeout, IsTheLargerOfTheMinimumAndTheWaitTimeout)
{
    connectAgent();
    Interp s(L"FlexButton('a') => click();");
    // Scripts cannot name the property: the value a script computes is put there from outside.
    Interp prelude(L"var r = " + std::wstring(GetParam().waitTimeout) + L";");
    prelude.run();
    // Has to come after s is built, since it changes the global object of s, and before s.run(),
    // during which the request takes its timeout.
    s.parser.getGlobalObject().setProperty(&s.parser, L"__wait_timeout", prelude.global(L"r"));
    s.run();
    ASSERT_EQ(agent.timeouts.size(), 1u);
    EXPECT_EQ(agent.timeouts[0], GetParam().sentMs);
}

// The minimum is 30000. The fraction of 60000.9 is dropped, true counts as 1 and so falls below
// the minimum, NaN gives the minimum, and 1e12 is cut to INT32_MAX because the timeout is sent as
// an int32_t.
INSTANTIATE_TEST_SUITE_P(Values, RequestTimeout, testing::Values(
    TimeoutCase{L"30000", 30000},
    TimeoutCase{L"10000", 30000},
    TimeoutCase{L"-5", 30000},
    TimeoutCase{L"60000", 60000},
    TimeoutCase{L"60000.9", 60000},
    TimeoutCase{L"true", 30000},
    TimeoutCase{L"NaN", 30000},
    TimeoutCase{L"1e12", INT32_MAX}));

// The error modes stay as SetUp() made them, under which a failed request is registered. This
// error is thrown all the same, before anything is sent, and the reporter hears nothing of it.
TEST_P(NonNumberWaitTimeout, WithAgentIsATypeErrorInEveryMode)
{
    connectAgent();
    Interp s(L"var m = ''; try { FlexButton('a') => click(); } catch (e) { m = e.name + ': ' + e.message; }\n"
             L"var p = ''; try { FlexButton('a') => label; } catch (e) { p = e.name + ': ' + e.message; }");
    const VqsValue global = s.parser.getGlobalObject();
    if (GetParam().value)
        global.setProperty(&s.parser, L"__wait_timeout", GetParam().value());
    else
        global.deleteProperty(&s.parser, L"__wait_timeout");
    s.run();
    EXPECT_EQ(s.str(L"m"), L"TypeError: Invalid conversion");
    EXPECT_EQ(s.str(L"p"), L"TypeError: Invalid conversion");
    EXPECT_TRUE(agent.requests.empty());
    EXPECT_TRUE(reporter.errors.empty());
}

// Text is refused even when it spells a number, while RequestTimeout shows that a Boolean is
// accepted. The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Values, NonNumberWaitTimeout, testing::Values(
    NonNumberTimeout{"NumberText", [] { return VqsValue(L"60000"); }},
    NonNumberTimeout{"Deleted", nullptr},
    NonNumberTimeout{"PlainObject", [] { return VqsValue::newComplex(new VqsObjectImp); }}),
    [](const testing::TestParamInfo<NonNumberTimeout>& info) { return std::string(info.param.name); });
