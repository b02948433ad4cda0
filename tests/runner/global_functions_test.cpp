// The Global functions as a run sees them: verification texts, trace, error modes, the timer,
// pause, the execution delay and the functions that are not there yet.

#include "support/runner_fixture.h"

#include "ide/vqconfig.h"
#include "vqs/vqsenverror.h"

namespace {

// Each test writes small scripts into a project, runs them and compares the messages the run
// produced, so the Global functions are judged only by what a run reports. runScript and
// expectMessages serve the tests with a single script; tests that need several scripts, a limit or
// a stop drive the runner themselves. Messages arrive while the test pumps events, so a test must
// wait for the end or for a state before it looks at them. Line numbers in the expectations count
// from 0.
struct Expected {
    UsrMsgType type;
    std::wstring text;
    int line;
};

class GlobalFunctionsTest : public RunnerTest {
protected:
    // Runs one script and answers the messages between its start and the end of the project.
    std::vector<SeenMessage> runScript(const std::wstring& text)
    {
        // The number keeps file names apart when one test calls this more than once.
        addScript("script" + std::to_string(scriptNumber++) + ".vqs", text);
        setProject();
        runner->run();
        // A fatal ASSERT cannot stand here, because gtest allows it only in functions that return
        // void.
        EXPECT_TRUE(runToEnd());
        std::vector<SeenMessage> out;
        for (const SeenMessage& m : seen()) {
            // Everything from this message on is the run's closing summary, which these tests
            // check through the runner's counters or hasText.
            if (m.type == umtEndProject)
                break;
            if (m.type != umtStartScript)
                out.push_back(m);
        }
        return out;
    }
    // A wrong count ends this helper before the loop, so the loop never reads past the shorter
    // list. The index streamed after each check tells which message differed.
    void expectMessages(const std::vector<SeenMessage>& got, const std::vector<Expected>& expected)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, expected[i].type) << i;
            EXPECT_EQ(got[i].text, expected[i].text) << i;
            EXPECT_EQ(got[i].line, expected[i].line) << i;
        }
    }
    int scriptNumber = 0;
};

// All rows go into one script, one row to a line, so a single run checks every text together with
// the line it is reported for.
TEST_F(GlobalFunctionsTest, VerificationTextsQuoteTheSource)
{
    // A row gives a script line and the message it must cause. A row with an empty line expects
    // one more message from the script line before it, as when a caught assertion first writes its
    // error and the handler then traces. The custom text replaces the source only on failure; a
    // passing check still quotes the source.
    const struct {
        std::wstring line;
        UsrMsgType type;
        std::wstring text;
    } rows[] = {
        {L"verify(1 == 1);", umtVerification, L"Verification passed: 1 == 1"},
        {L"verify(  a==b  );", umtVerification, L"Verification passed: a==b"},
        {L"verify(a /* one */ ==\tb);", umtVerification, L"Verification passed: a /* one */ ==\tb"},
        {L"verify(false, 'custom');", umtError, L"Verification failed: custom"},
        {L"verify(true, 'custom');", umtVerification, L"Verification passed: true"},
        {L"verify(a > 5);", umtError, L"Verification failed: a > 5"},
        {L"verify();", umtError, L"Verification"},
        {L"verifyEqual(n, 3);", umtError, L"Verification failed: n is not equal to expected value 3, it is actually equal to 2"},
        {L"verifyEqual(n, 2);", umtVerification, L"Verification passed: n is equal to 2"},
        {L"verifyEqual(name, 'OK');", umtVerification, L"Verification passed: name is equal to \"OK\""},
        {L"verifyEqual(nothing);", umtVerification, L"Verification passed: "},
        {L"verifyEqual(n);", umtError, L"Verification failed: , it is actually equal to 2"},
        {L"verifyEqual(o1, o2);", umtVerification, L"Verification passed: o1 is equal to {x:1}"},
        {L"verifyEqual(1, '1');", umtError, L"Verification failed: 1 is not equal to expected value \"1\", it is actually equal to 1"},
        {L"assert(n == 2);", umtVerification, L"Assertion passed: n == 2"},
        {L"try { assert(0); } catch (e) { trace('caught', e.message); }", umtError, L"Assertion failed: 0"},
        {L"", umtTrace, L"caught Assertion failed: 0"},
        {L"try { assertEqual(n, 1); } catch (e) { trace('caught'); }", umtError,
         L"Assertion failed: n is not equal to expected value 1, it is actually equal to 2"},
        {L"", umtTrace, L"caught"},
        {L"assertEqual(n, 2);", umtVerification, L"Assertion passed: n is equal to 2"},
        {L"trace(isEqual(1, '1'), isEqual(o1, o2));", umtTrace, L"false true"},
    };
    std::wstring script = L"var a = 1; var b = 1; var n = 2; var name = 'OK'; var nothing = null;"
                          L" var o1 = new Object(); o1.x = 1; var o2 = new Object(); o2.x = 1;";
    std::vector<Expected> expected;
    int line = 0;
    for (const auto& row : rows) {
        if (!row.line.empty()) {
            script += L"\n" + row.line;
            ++line;
        }
        expected.push_back({row.type, row.text, line});
    }
    expectMessages(runScript(script), expected);
    // The script reached its last line, yet failed verifications on the way keep it from counting
    // as succeeded.
    EXPECT_EQ(runner->scriptsSucceeded, 0);
}

TEST_F(GlobalFunctionsTest, PassingChecksLeaveTheScriptSucceeded)
{
    runScript(L"verify(true);\nverifyEqual(1, 1);\nassert(1);");
    EXPECT_EQ(runner->scriptsSucceeded, 1);
}

// The assertion's own error is the only message: the exception it throws ends the script without
// being reported a second time, and the trace behind it does not run.
TEST_F(GlobalFunctionsTest, UncaughtAssertionEndsTheScriptWithoutAFurtherMessage)
{
    expectMessages(runScript(L"var a = 1;\nassert(a == 2);\ntrace('never');"),
                   {{umtError, L"Assertion failed: a == 2", 1}});
    EXPECT_TRUE(hasText(L"1 script(s) failed"));
}

// trace returns the text it wrote: "a 1 true" has 8 characters, which the third line prints.
// Without arguments it still writes a message, an empty one.
TEST_F(GlobalFunctionsTest, TraceJoinsItsArgumentsWithBlanks)
{
    expectMessages(runScript(L"var t = trace('a', 1, true);\ntrace();\ntrace(t.length);"),
                   {{umtTrace, L"a 1 true", 0}, {umtTrace, L"", 1}, {umtTrace, L"8", 2}});
}

// setErrorMode returns the mode it replaces, so the traces show what was in force: 1 is
// EM_NOTHROW, 2 is EM_THROW_EXCEPTION. The first script sets the throwing mode, the second is
// ended by it at an uncaught timeout, and the third still finds it set.
TEST_F(GlobalFunctionsTest, ErrorModeOfWaitsThrowsOrRegisters)
{
    addScript("first.vqs", L"trace(setErrorMode(OP_WAITFOR, EM_THROW_EXCEPTION));\nsetWaitTimeout(0);\n"
                           L"try { waitfor false; } catch (e) { trace('caught', e.message); }");
    addScript("second.vqs", L"setWaitTimeout(0);\nvar r = waitfor false;");
    addScript("third.vqs", L"trace(setErrorMode(OP_WAITFOR, EM_NOTHROW));");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    std::vector<std::wstring> expected = {
        L"Starting script first.vqs", L"1",       L"caught waitfor failed (timed out)",
        L"Starting script second.vqs", L"waitfor failed (timed out). Terminating script.",
        L"Starting script third.vqs",  L"2",
    };
    std::vector<std::wstring> got = texts();
    // Cuts off the closing summary. Had too few messages come, resize would pad with empty texts
    // and the comparison would fail.
    got.resize(expected.size());
    EXPECT_EQ(got, expected);

    // A new run starts with every mode back at EM_NOTHROW.
    messages.clear();
    // The messages were cleared first because the texts of the first run would otherwise still
    // stand at the front. Index 1 is then the first script's trace, right after its start message.
    runner->run();
    ASSERT_TRUE(runToEnd());
    ASSERT_GE(texts().size(), 2u);
    EXPECT_EQ(texts()[1], L"1");
}

// In the default mode a timed-out waitfor writes an error, yields false and lets the next line
// run, but the script no longer counts as succeeded.
TEST_F(GlobalFunctionsTest, TimedOutWaitRegistersAnErrorAndTheScriptGoesOn)
{
    expectMessages(runScript(L"setWaitTimeout(0);\nvar r = waitfor false;\ntrace(r, getWaitTimeout());"),
                   {{umtError, L"waitfor failed (timed out)", 1}, {umtTrace, L"false 0", 2}});
    EXPECT_EQ(runner->scriptsSucceeded, 0);
}

// Both ends of the operation range are tried, 3 above and -1 below, then a mode of 0. The last
// call returns 1, so the rejected mode of the line before did not take effect.
TEST_F(GlobalFunctionsTest, InvalidErrorModeArgumentsAreRangeErrors)
{
    expectMessages(runScript(L"try { setErrorMode(3, EM_NOTHROW); } catch (e) { trace(e.message); }\n"
                             L"try { setErrorMode(-1, EM_NOTHROW); } catch (e) { trace(e.message); }\n"
                             L"try { setErrorMode(OP_ACTION, 0); } catch (e) { trace(e.message); }\n"
                             L"trace(setErrorMode(OP_ACTION, EM_NOTHROW));"),
                   {{umtTrace, L"Invalid operation", 0},
                    {umtTrace, L"Invalid operation", 1},
                    {umtTrace, L"Invalid error mode", 2},
                    {umtTrace, L"1", 3}});
}

TEST_F(GlobalFunctionsTest, ErrorLimitCountsFailedVerifications)
{
    addScript("a.vqs", L"verify(false);\nverify(1 == 2);\ntrace('never');");
    addScript("b.vqs", L"trace('never either');");
    setProject();
    // The last argument is the error limit. The second failed verification reaches 2, which ends
    // the run before the trace and before b.vqs starts; the summary therefore counts one failed
    // script, not two.
    ASSERT_TRUE(runner->launchAndRun(L"", 0, 2));
    ASSERT_TRUE(runToEnd());
    const std::vector<std::wstring> expected = {
        L"Starting script a.vqs",
        L"Verification failed: false",
        L"Verification failed: 1 == 2",
        L"Error limit exceed. Terminating...",
        L"",
        L"Project execution finished.",
        L"0 script(s) succeeded",
        L"1 script(s) failed",
        L"Terminated.",
    };
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frErrorLimit);
}

// With a limit of 1 the failed check would end the run if it were counted. Reaching the break,
// resuming and seeing the trace show that it was not.
TEST_F(GlobalFunctionsTest, BreakOnErrorsPausesAtTheFailedCheckAndDoesNotCount)
{
    prefs.breakErrors = true;
    runner->debugMode = true;
    addScript("a.vqs", L"var a = 1;\nverify(a == 2);\ntrace('after');");
    setProject();
    ASSERT_TRUE(runner->launchAndRun(L"", 0, 1));
    ASSERT_TRUE(waitForState(VqRunnerBase::stBreak));
    EXPECT_EQ(runner->lastBreakLine, 1);
    // From a break, run() resumes the halted script instead of starting the project anew.
    runner->run();
    ASSERT_TRUE(runToEnd());
    prefs.breakErrors = false;
    EXPECT_TRUE(hasText(L"after"));
    EXPECT_EQ(runner->errorCount, 0);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
}

TEST_F(GlobalFunctionsTest, TimerRunsOnAcrossTheScriptsOfARun)
{
    // Counted from the start of the run, not some far epoch; bounds generous for a loaded machine.
    addScript("a.vqs", L"verify(getTimer() < 60000);\npause(150);");
    // At least 150 can hold only if the timer was not reset between scripts, since the pause
    // happened in a.vqs.
    addScript("b.vqs", L"var t = getTimer();\nverify(t >= 150 && t < 120000);");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    // The checks are made inside the scripts, and a failed verify costs a script its success, so
    // this count carries their result.
    EXPECT_EQ(runner->scriptsSucceeded, 2);
}

TEST_F(GlobalFunctionsTest, PauseEndsAtAStop)
{
    addScript("a.vqs", L"pause(100000);");
    setProject();
    runner->run();
    // Gives the script time to get into its pause, so that the stop meets a waiting script.
    pumpFor(50);
    runner->stop(VqRunnerBase::sfStop);
    // A pause that went on would outlast the stop's wait and leave the script behind.
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_FALSE(hasText(L"The script did not stop in time; it is left to end on its own."));
}

TEST_F(GlobalFunctionsTest, ExecutionDelayPersistsAcrossScriptsUntilTheNextRun)
{
    addScript("a.vqs", L"trace(setExecutionDelay(200));");
    // The delay set by a.vqs comes back here as the previous value, 200. The negative pause must
    // not keep the script from going on.
    addScript("b.vqs", L"pause(-5);\ntrace(setExecutionDelay(0));");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"0", L"200"}));
}

TEST_F(GlobalFunctionsTest, UnreadableClassDescriptionBecomesAnErrorMessage)
{
    std::filesystem::create_directory(dir / "classinfo");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before setProject reads it.
    std::ofstream(dir / "classinfo" / "broken.xml") << "<NotClasses/>";
    addScript("a.vqs", L"var a = 1;");
    setProject();
    const std::wstring expected = L"Cannot load environment file " + (dir / "classinfo" / "broken.xml").wstring();
    // No run is started: setting the project alone must produce the error, and nothing else.
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, expected);
    EXPECT_EQ(seen()[0].type, umtError);
}

} // namespace
