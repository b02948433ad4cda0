// A project's scripts run one by one: start and end messages, the summary and the state afterwards.

#include "support/runner_fixture.h"

namespace {

// Runs small projects to their end and compares the messages, the counters and the states passed
// through. A test writes its scripts with addScript(), hands them over with setProject(), then
// calls run() and lets runToEnd() turn the event loop, after which the counters and the summary
// are complete. Messages gather across runs, so a test that runs more than once clears them in
// between. A script that fails or cannot be read counts as failed without keeping the later ones
// from running.
TEST_F(RunnerTest, ScriptsRunInOrderWithStartMessagesAndSummary)
{
    addScript("first.vqs", L"var a = 1;");
    addScript("second.vqs", L"var b = 2;\nthrow 'broken';");
    addScript("missing.vqs", L"");
    // Only the file goes; the project keeps its entry. The script must therefore be started and
    // counted as failed, not skipped.
    std::filesystem::remove(dir / "missing.vqs");
    addScript("third.vqs", L"var c = 3;");
    setProject();
    ASSERT_EQ(runner->getState(), VqRunnerBase::stProjectSet);

    runner->run();
    ASSERT_TRUE(runToEnd());

    const std::vector<std::wstring> expected = {
        L"Starting script first.vqs",
        L"Starting script second.vqs",
        L"broken. Terminating script.",
        L"Starting script missing.vqs",
        L"Cannot find script file missing.vqs",
        L"Starting script third.vqs",
        L"",
        L"Project execution finished.",
        L"2 script(s) succeeded",
        L"2 script(s) failed",
        L"Terminated.",
    };
    EXPECT_EQ(texts(), expected);
    const std::vector<SeenMessage> all = seen();
    // A different length ends the test here, since the fixed indices below would then read the
    // wrong message or run past the end.
    ASSERT_EQ(all.size(), expected.size());
    EXPECT_EQ(all[0].type, umtStartScript);
    EXPECT_EQ(all[2].type, umtError);
    // Lines count from zero: the throw stands on the second line of second.vqs, so 1 is expected.
    EXPECT_EQ(all[2].line, 1);
    EXPECT_NE(all[2].file.find(L"second.vqs"), std::wstring::npos);
    EXPECT_EQ(all[6].type, umtEndProject);
    EXPECT_EQ(all[8].type, umtVerification);
    EXPECT_EQ(all[9].type, umtError);
    EXPECT_EQ(runner->scriptsStarted, 4);
    EXPECT_EQ(runner->scriptsSucceeded, 2);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    const std::vector<int> states = seenStates();
    // The first entry comes from setProject(), the rest from the run. stRunning appears once for
    // four scripts, so the state does not fall back between them, and the run passes through
    // stConnectedIdle on its way out even though no agent took part.
    const std::vector<int> road = {VqRunnerBase::stProjectSet, VqRunnerBase::stBeforeLaunching,
                                   VqRunnerBase::stLaunched,   VqRunnerBase::stPrepareToRun,
                                   VqRunnerBase::stRunning,    VqRunnerBase::stConnectedIdle,
                                   VqRunnerBase::stProjectSet};
    EXPECT_EQ(states, road);
}

TEST_F(RunnerTest, NoFailedScriptGivesAVerificationCount)
{
    addScript("only.vqs", L"var a = 1;");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    const std::vector<SeenMessage> all = seen();
    ASSERT_GE(all.size(), 2u);
    // "Terminated." comes last, so the failure count is the message before it. A count of zero is
    // sent as a verification; in the first test, where two scripts fail, the same line is an
    // error.
    const SeenMessage& failed = all[all.size() - 2];
    EXPECT_EQ(failed.text, L"0 script(s) failed");
    EXPECT_EQ(failed.type, umtVerification);
}

TEST_F(RunnerTest, SecondRunStartsAgainFromTheFirstScript)
{
    addScript("one.vqs", L"var a = 1;");
    addScript("two.vqs", L"var b = a;");  // a is gone: variables live for one script
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(runner->scriptsSucceeded, 1);
    messages.clear();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtStartScript), (std::vector<std::wstring>{L"Starting script one.vqs", L"Starting script two.vqs"}));
    // The counters start afresh with each run: 2 here, where a running total would give 4. One
    // success again, because two.vqs fails on the unknown variable.
    EXPECT_EQ(runner->scriptsStarted, 2);
    EXPECT_EQ(runner->scriptsSucceeded, 1);
}

TEST_F(RunnerTest, ProjectWithoutRunnableScriptSaysSo)
{
    setProject();
    runner->run();
    // Nothing is started, so the message is there when run() returns and no event loop is needed.
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, L"No scripts in the project to run.");
    EXPECT_EQ(seen()[0].code, 1);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

TEST_F(RunnerTest, ScriptsThatCannotBeReadAreReportedAndFailed)
{
    // Regression: when no script of the project could be read, the run said there was nothing to
    // run and counted nothing, so a batch run ended as a success.
    addScript("gone.vqs", L"");
    std::filesystem::remove(dir / "gone.vqs");
    addScript("folder.vqs", L"");
    std::filesystem::remove(dir / "folder.vqs");
    // A folder with the script's name makes the path exist without being a readable script. It
    // must be reported just like the missing file.
    std::filesystem::create_directory(dir / "folder.vqs");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    const std::vector<std::wstring> expected = {
        L"Starting script gone.vqs",
        L"Cannot find script file gone.vqs",
        L"Starting script folder.vqs",
        L"Cannot find script file folder.vqs",
        L"",
        L"Project execution finished.",
        L"0 script(s) succeeded",
        L"2 script(s) failed",
        L"Terminated.",
    };
    EXPECT_EQ(texts(), expected);
    // Both count as started though neither had any text to run, which is what brings the summary
    // to two failures instead of none.
    EXPECT_EQ(runner->scriptsStarted, 2);
    EXPECT_EQ(runner->scriptsSucceeded, 0);
}

// How a script that ends by an exception is reported.
TEST_F(RunnerTest, ExceptionsBecomeTheirMessages)
{
    // The line is the number of line ends before the fault: three before "nope" give 3, and a
    // throw on the first line gives 0. An empty message means that the wording is not compared, as
    // for the syntax error in the last case.
    const struct {
        std::wstring script;
        std::wstring message;
        int line;
    } cases[] = {
        {L"var a = 1;\nthrow 'bad thing';", L"bad thing. Terminating script.", 1},
        {L"var a = 1;\n\n\nvar b = nope;", L"undefined identifier 'nope'. Terminating script.", 3},
        {L"throw 'plain text';", L"plain text. Terminating script.", 0},
        {L"var a = 1;\n\nvar = ;", L"", 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        messages.clear();
        // Takes out the previous case's script, so the project holds a single one and the error
        // found below belongs to this case.
        if (n > 0)
            project.getRootNode().getChild().remove();
        // A file of its own each time: script texts are cached by name.
        addScript("case" + std::to_string(n++) + ".vqs", c.script);
        setProject();
        runner->run();
        ASSERT_TRUE(runToEnd());
        const std::vector<SeenMessage> all = seen();
        ASSERT_GE(all.size(), 2u);
        // The start message is at index 0, so the error of the only script follows at 1.
        const SeenMessage& error = all[1];
        EXPECT_EQ(error.type, umtError);
        if (!c.message.empty()) {
            EXPECT_EQ(error.text, c.message);
        }
        // Checked for each case, so the syntax error, whose own wording is left open, must still
        // carry the common ending.
        EXPECT_TRUE(error.text.ends_with(L". Terminating script.")) << error.text;
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(runner->scriptsSucceeded, 0);
    }
}

} // namespace
