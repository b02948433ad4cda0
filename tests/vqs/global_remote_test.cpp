// Choosing the application under test and the requests that are not actions on a component.

#include "analyse_fixture.h"
#include "locator_fixture.h"

using namespace vqstest;

namespace {

// Runs scripts that select an application or send requests, using the agent and the reporter
// provided by LocatorTest. Tests that leave out connectAgent() take the unconnected path, where
// the error mode of OP_ACTION decides between registering the error and throwing it. Connected
// tests read back what reached the agent from its request list and its selected application. The
// last test repeats the calls under analysis, where nothing may be sent.
class GlobalRemote : public LocatorTest {};

TEST_F(GlobalRemote, WithoutAgentNoApplicationIsSelectedOrConnected)
{
    // A missing agent is an ordinary false for these two functions, with no exception to stop the
    // script.
    Interp s(L"var sel = selectApp('app1'); var con = isAppConnected('app1');");
    s.run();
    EXPECT_EQ(s.global(L"sel").toPrintableString(1), L"false");
    EXPECT_EQ(s.global(L"con").toPrintableString(1), L"false");
}

TEST_F(GlobalRemote, SelectsOnlyAnApplicationWithExactlyThatId)
{
    agent.apps = {L"app1", L"app2"};
    connectAgent();
    // Neither another case ('APP1') nor a mere beginning ('app') matches an id. The failed second
    // selection leaves app2 selected, and app1 counts as connected although it is not the selected
    // one.
    Interp s(L"var a = selectApp('app2'); var b = selectApp('APP1'); var c = isAppConnected('app1');"
             L"var d = isAppConnected('app');");
    s.run();
    EXPECT_EQ(s.global(L"a").toPrintableString(1), L"true");
    EXPECT_EQ(s.global(L"b").toPrintableString(1), L"false");
    EXPECT_EQ(agent.selected, L"app2");
    EXPECT_EQ(s.global(L"c").toPrintableString(1), L"true");
    EXPECT_EQ(s.global(L"d").toPrintableString(1), L"false");
}

TEST_F(GlobalRemote, WithoutAgentEachRequestRegistersItsErrorAndYieldsNull)
{
    // `after` shows that the script runs on past the three failures.
    Interp s(L"var p = isPresent(FlexButton('OK')); var e = externalCall('window.resizeTo', 800, 600);"
             L"var n = setMaxValueNesting(10); var after = 1;");
    s.run();
    EXPECT_TRUE(s.global(L"p").isEmpty());
    EXPECT_TRUE(s.global(L"e").isEmpty());
    EXPECT_TRUE(s.global(L"n").isEmpty());
    EXPECT_EQ(s.num(L"after"), 1);
    // externalCall is reported under the name of the function it was asked to call, not under its
    // own.
    EXPECT_EQ(reporter.errors, (std::vector<std::wstring>{L"Call failed: isPresent, Agent not connected",
                                                          L"Call failed: window.resizeTo, Agent not connected",
                                                          L"Could not set Agent option., Agent not connected"}));
}

TEST_F(GlobalRemote, WithoutAgentTheThrowingModeThrowsTheSameTexts)
{
    setMode(OP_ACTION, EM_THROW_EXCEPTION);
    // The same three functions are tried, and the text is searched only for the part their
    // messages share.
    for (const wchar_t* call : {L"isPresent(FlexButton('OK'))", L"externalCall('f')", L"setMaxValueNesting(3)"}) {
        Interp s(std::wstring(L"var m = ''; try { ") + call + L"; } catch (e) { m = e.message; }");
        s.run();
        EXPECT_NE(s.str(L"m").find(L"Agent not connected"), std::wstring::npos) << s.str(L"m");
    }
    // Throwing replaces registering: an error the script caught must not also appear in the
    // report.
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(GlobalRemote, IsPresentWantsALocatorInEveryMode)
{
    // A wrong argument is a TypeError whatever the mode. As no agent is connected here, the test
    // also shows that the argument is checked before the connection.
    for (ErrorMode mode : {EM_NOTHROW, EM_THROW_EXCEPTION}) {
        setMode(OP_ACTION, mode);
        Interp s(L"var m = ''; var n = ''; try { isPresent('Button'); } catch (e) { m = e.name + ': ' + e.message; }"
                 L"try { isPresent(null); } catch (e) { n = e.name + ': ' + e.message; }");
        s.run();
        EXPECT_EQ(s.str(L"m"), L"TypeError: Parameter of type Locator is expected.");
        EXPECT_EQ(s.str(L"n"), L"TypeError: Parameter of type Locator is expected.");
    }
}

TEST_F(GlobalRemote, RequestsCarryTheirPayloads)
{
    connectAgent();
    // One prepared answer serves all three requests; the script keeps only the one for isPresent.
    agent.answer = {768, VqsValue(true)};
    Interp s(L"var p = isPresent(FlexPanel('P') -> FlexButton('OK'));"
             L"externalCall('window.resizeTo', 800, 600); setMaxValueNesting('3');");
    s.run();
    EXPECT_EQ(s.global(L"p").toPrintableString(1), L"true");
    // The size is asserted because the lines below index the list.
    ASSERT_EQ(agent.requests.size(), 3u);
    EXPECT_EQ(agent.requests[0].command, 262);
    const VqsValue present = agent.requests[0].payload;
    EXPECT_EQ(present.getProperty(nullptr, L"method").toString(nullptr), L"isPresent");
    EXPECT_EQ(present.getProperty(nullptr, L"args").getProperty(nullptr, L"length").toNumber(), 0);
    // The locator has one entry for each part of the chain, here the panel and the button.
    EXPECT_EQ(present.getProperty(nullptr, L"locator").getProperty(nullptr, L"length").toNumber(), 2);
    EXPECT_EQ(agent.requests[1].command, 265);
    // The function's name travels as the first parameter, ahead of its arguments.
    EXPECT_EQ(agent.requests[1].payload.toPrintableString(3), L"{params:[\"window.resizeTo\",800,600]}");
    EXPECT_EQ(agent.requests[2].command, 267);
    // The script passed the text '3', and the payload carries the number 3.
    EXPECT_EQ(agent.requests[2].payload.toPrintableString(3), L"{option:\"maxValueNesting\", value:3}");
    EXPECT_TRUE(reporter.actions.empty());
}

TEST_F(GlobalRemote, AnExternalCallWithoutANameIsAScriptError)
{
    connectAgent();
    Interp s(L"externalCall();");
    EXPECT_EQ(s.error(), L"externalCall() needs the name of the function to call");
    // The name is checked before anything is sent, even with an agent connected.
    EXPECT_TRUE(agent.requests.empty());
}

TEST_F(GlobalRemote, AnalysisSendsAndSelectsNothing)
{
    agent.apps = {L"app1"};
    // Connecting a real choice of application matters: the empty results below then come from
    // analysis and not from a missing agent.
    connectAgent();
    // Even isPresent('no locator') passes without the TypeError a run would raise. selectApp
    // yields null here, while isAppConnected still answers false.
    Analysed a(L"var s = selectApp('app1'); var c = isAppConnected('app1'); var p = isPresent('no locator');"
               L"var e = externalCall('f', 1); var n = setMaxValueNesting(2);");
    EXPECT_TRUE(a.errors().empty());
    EXPECT_TRUE(a.s.global(L"s").isEmpty());
    EXPECT_EQ(a.s.global(L"c").toPrintableString(1), L"false");
    EXPECT_TRUE(a.s.global(L"p").isEmpty());
    EXPECT_TRUE(a.s.global(L"e").isEmpty());
    EXPECT_TRUE(a.s.global(L"n").isEmpty());
    EXPECT_TRUE(agent.requests.empty());
    EXPECT_TRUE(agent.selected.empty());
}

} // namespace
