// Run Tests, Run Without Debugging, Step Into and Launch Application: what a fresh run executes,
// where a debugging run stops and steps, and what a run stopped at a break keeps.
#include "gui/kept_analysis.h"
#include "gui/run_fixture.h"
#include "gui/script_documents_fixture.h"
#include "ide/analysethread.h"
#include "ide/resultsview.h"
#include "runner/flexmodule.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqssourceprovider.h"

#include <atomic>
#include <fstream>
#include <memory>

namespace {

using Omrel::VQS::vqsSourceProvider;

class RunCommandsTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // An editor's analysis gives the engine its text too: only the run's preparation does here.
        editPrefs.autoCheckSyntax = false;
        editPrefs.autoCodeComplete = false;
    }

    // The "Execution Results" page, as the end of a project shows it.
    void showResultsPage()
    {
        frame->resultsView = new VqResultsView(frame);
        frame->scriptNotebook->AddPage(frame->resultsView, "Execution Results", true);
    }

    void writeScript(const std::string& name, const std::wstring& text)
    {
        std::ofstream(projectDir / "scripts" / name) << wxString(text).ToUTF8().data();
    }

    // How many messages of the type, and with the text when one is given, the Messages page lists.
    long listed(UsrMsgType type, const wxString& text = wxString()) const
    {
        return std::count_if(frame->userMessages.begin(), frame->userMessages.end(), [&](const VqUserMessage* m) {
            return m->type == type && (text.empty() || m->text == text);
        });
    }
};

TEST_F(RunCommandsTest, ABreakpointStopsOnceWhereALineIsEnteredAndARunWithoutDebuggingNever)
{
    openProject({{"c.vqs", L"var n = 0; var m = 0;\nwhile (n < 5) n = n + 1;\nm = n;\nwhile (m > 0) m = m - 1;\n"}});
    const wxString path = scriptPath("c.vqs");
    frame->breakpointManager.addBp(path, 0);
    frame->breakpointManager.addBp(path, 1);
    frame->breakpointManager.addBp(path, 3);
    // The first statements of lines 0, 1 and 3.
    EXPECT_EQ(breaksOfRun(ID_RUN_TESTS), (std::vector<int>{0, 22, 54}));
    // A later run stops again where an earlier one stopped.
    frame->breakpointManager.removeBp(path, 0);
    frame->breakpointManager.removeBp(path, 1);
    EXPECT_EQ(breaksOfRun(ID_RUN_TESTS), (std::vector<int>{54}));
    EXPECT_TRUE(breaksOfRun(ID_RUN_WITHOUT_DEBUG).empty());
}

// Regression: the statements of a breakpoint's line, found in one run's text, were kept for the next
// run, which read the file changed outside and passed the breakpoint.
TEST_F(RunCommandsTest, ABreakpointStopsOnItsLineInTheTextEachRunReads)
{
    openProject({{"c.vqs", L"var a = 1;\nvar b = 2;\nvar c = 3;\n"}});
    const wxString path = scriptPath("c.vqs");
    frame->breakpointManager.addBp(path, 2);
    EXPECT_EQ(breaksOfRun(ID_RUN_TESTS), std::vector<int>{22});
    writeScript("c.vqs", L"var a = 1;\nvar bb = 2;\nvar c = 3;\n");
    EXPECT_EQ(breaksOfRun(ID_RUN_TESTS), std::vector<int>{23});
}

// Regression: a script past the bound of a script file was refused by the run while its page was
// closed, and ran while its page was open with the same text.
TEST_F(RunCommandsTest, AScriptPastTheBoundFailsAlikeFromItsFileAndFromItsPage)
{
    // Past the bound by one byte, counted in UTF-8: lines of comment three bytes a character.
    std::wstring big = L"trace('ran');\n";
    const std::wstring line = L"//" + std::wstring(60, L'\u20ac') + L"\n";
    size_t bytes = big.size();
    for (; bytes + Omrel::utf8Length(line) <= Omrel::VQS::maxScriptFileBytes; bytes += Omrel::utf8Length(line))
        big += line;
    big.append(Omrel::VQS::maxScriptFileBytes + 1 - bytes, L'x');
    ASSERT_EQ(Omrel::utf8Length(big), Omrel::VQS::maxScriptFileBytes + 1);
    openProject({{"big.vqs", big}});
    const auto errors = [this] {
        std::vector<wxString> texts;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == umtError)
                texts.push_back(message->text);
        return texts;
    };
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(waitForProjectEnd());
    const std::vector<wxString> fromTheFile = errors();
    ASSERT_FALSE(fromTheFile.empty());
    EXPECT_TRUE(fromTheFile[0].Contains("16 MB")) << fromTheFile[0];

    writeScript("big.vqs", L"trace('small');\n");
    VqScriptView* view = addEditor(scriptPath("big.vqs"));
    // Edits of a page stop at the bound; the text comes in unchecked, as a load puts it in.
    const int reported = view->GetModEventMask();
    view->SetModEventMask(0);
    view->SetText(big);
    view->SetModEventMask(reported);
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(waitForProjectEnd());
    // The page's text passes the bound, not a file's bytes: the reason says which.
    std::vector<wxString> fromThePage = errors();
    ASSERT_EQ(fromThePage.size(), fromTheFile.size());
    EXPECT_TRUE(fromThePage[0].Contains(": The file holds more than 16 MB of text as UTF-8")) << fromThePage[0];
    EXPECT_TRUE(fromTheFile[0].Contains(": The file is larger than 16 MB")) << fromTheFile[0];
    fromThePage[0] = fromTheFile[0];
    EXPECT_EQ(fromThePage, fromTheFile);
    EXPECT_TRUE(traces().empty());
}

TEST_F(RunCommandsTest, SuspendBreaksADebuggingRunAndIsOffInARunWithoutDebugging)
{
    openProject({{"loop.vqs", L"var n = 0;\nwhile (true) n = n + 1;\n"}});
    command(ID_RUN_TESTS);
    ASSERT_EQ(runner->getState(), VqRunnerBase::stRunning);
    EXPECT_TRUE(enabled(ID_SUSPEND));
    command(ID_SUSPEND);
    EXPECT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stBreak; }));
    EXPECT_FALSE(enabled(ID_SUSPEND));
    EXPECT_TRUE(enabled(ID_STOP_TESTS));
    command(ID_STOP_TESTS);
    EXPECT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }, std::chrono::seconds(120)));

    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_EQ(runner->getState(), VqRunnerBase::stRunning);
    EXPECT_FALSE(enabled(ID_SUSPEND));
    command(ID_SUSPEND);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRunning);
    stopRun();
}

TEST_F(RunCommandsTest, ARunExecutesTheEditorsUnsavedTextAndScriptsWithoutAnEditorFromDisk)
{
    prefs.autoSaveOnRun = false;
    openProject({{"a.vqs", L"trace(\"a on disk\");\n"}, {"b.vqs", L"trace(\"b on disk\");\n"}});
    VqScriptView* view = addEditor(scriptPath("a.vqs"));
    view->SetText("trace(\"a in the editor\");\n");
    // Held from before for a script no editor shows: the run reads the file again.
    vqsSourceProvider.overrideFileContent(scriptPath("b.vqs").ToStdWstring(), L"trace(\"b held before\");\n");
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"a in the editor", "b on disk"}));
    EXPECT_TRUE(view->GetModify());
}

TEST_F(RunCommandsTest, ANeverSavedEditorsTextIsGivenToTheRunUnderItsCaptionWithoutTheModifiedMark)
{
    prefs.autoSaveOnRun = false;
    openProject({{"a.vqs", L"var a = 1;\n"}});
    VqScriptView* fresh = frame->openNewScriptView();
    const std::wstring name = VqMainView::getScriptName(fresh).ToStdWstring();
    // The engine would otherwise follow the typing below: only the run's preparation gives it the text.
    ASSERT_TRUE(vqsSourceProvider.discardFileContent(name));
    fresh->SetText("trace(\"never saved\");\n");
    runPendingEvents();
    const wxString caption = frame->scriptNotebook->GetPageText(frame->scriptNotebook->GetPageIndex(fresh));
    ASSERT_EQ(caption, name + "*");
    ASSERT_FALSE(vqsSourceProvider.holdsFileContent(name));

    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(vqsSourceProvider.getFileContent(name, false), L"trace(\"never saved\");\n");
    EXPECT_FALSE(vqsSourceProvider.holdsFileContent(caption.ToStdWstring()));
}

TEST_F(RunCommandsTest, OfTwoDefinesOfOneNameTheLaterReachesTheScriptsAndEarlierGlobalsAreGone)
{
    openProject({{"d.vqs", L"trace(getProjectGlobal(\"who\"), getProjectGlobal(\"where\"), "
                           L"getProjectGlobal(\"left\"));\n"}});
    frame->predefines = {{L"who", L"first"}, {L"where", L"here"}, {L"who", L"second"}};
    Omrel::Containers::Map<std::wstring, std::wstring> earlier;
    earlier.insert(L"left", L"from before");
    Omrel::VQS::VqsGlobalImp::addGlobalVals(earlier);
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForProjectEnd());
    // A name nobody defined reads as the empty text.
    EXPECT_EQ(traces(), (std::vector<wxString>{"second here "}));
}

TEST_F(RunCommandsTest, AnAnalysisThatLeftACycleHoldingAFunctionBehindDoesNotKeepTheRunFromStarting)
{
    prefs.autoSaveOnRun = false;
    editPrefs.autoCheckSyntax = true;
    const KeptAnalysis analysis;
    openProject({{"o.vqs", L"var o = {};\no.self = o;\no.f = function() { return 1; };\ntrace(o.f());\n"}});
    VqScriptView* view = frame->openScriptView(scriptPath("o.vqs"), true);
    ASSERT_NE(view, nullptr);
    view->analyse();
    EXPECT_TRUE(runEventsUntil([] { return !analyseThread.isBusy(); }));
    command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"1"}));
}

TEST_F(RunCommandsTest, ATextStillInUseWhenARunStartsGivesABoxAndStartsNothing)
{
    prefs.autoSaveOnRun = false;
    openProject({{"a.vqs", L"trace(1);\n"}});
    {
        // As a script left running by a stop that timed out holds it.
        const std::wstring script = scriptPath("a.vqs").ToStdWstring();
        vqsSourceProvider.getFileContent(script, true);
        Omrel::VQS::VqsLexerPos held;
        held.set(0, script);
        BoxReply ok(wxID_OK);
        command(ID_RUN_TESTS);
        EXPECT_EQ(ok.asked, "Can't start the run. The script cache cannot be cleared while a script holds 1 positions "
                            "in it|Vanquil");
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
        EXPECT_FALSE(runner->scriptThread.running());
    }
    command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"1"}));
}

TEST_F(RunCommandsTest, AutoSaveWhoseSaveAsIsCancelledStartsNothingAndOnlyTheRunCommandsClearTheStopMark)
{
    prefs.autoSaveOnRun = true;
    openProject({{"a.vqs", L"trace(1);\n"}});
    frame->openNewScriptView();
    showResultsPage();
    const std::wstring held = scriptPath("a.vqs").ToStdWstring();
    vqsSourceProvider.overrideFileContent(held, L"trace(2);\n");
    for (const int id : {ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG, ID_STEP_INTO}) {
        frame->execStoppedByUser = true;
        {
            DialogAnswers answers({{wxID_CANCEL, ""}});
            command(id);
            EXPECT_EQ(answers.shown, (std::vector<wxString>{"Save As...|new0001.vqs"})) << id;
        }
        EXPECT_EQ(frame->execStoppedByUser, id == ID_STEP_INTO) << id;
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet) << id;
        EXPECT_FALSE(runner->scriptThread.running()) << id;
        EXPECT_NE(frame->resultsView, nullptr) << id;
        // Nothing was prepared: the engine still holds what it held.
        EXPECT_EQ(vqsSourceProvider.getFileContent(held, false), L"trace(2);\n") << id;
    }
    EXPECT_TRUE(frame->userMessages.empty());
}

TEST_F(RunCommandsTest, StepIntoFromABreakStopsOnTheNextLineAndAtTheFirstStatementOfAnIncludedFile)
{
    openProject({{"main.vqs", L"var a = 1; var b = 2;\nvar c = 3;\ninclude \"lib.vqs\";\ntrace(c + d);\n"}});
    writeScript("lib.vqs", L"\n  var d = 4;\n");
    const wxString main = scriptPath("main.vqs");
    frame->breakpointManager.addBp(main, 0);
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForBreak());
    EXPECT_EQ(breakPosition(), std::make_pair(main, 0));
    using Stop = std::pair<wxString, int>;
    for (const Stop& next : {Stop(main, 22), Stop(main, 33), Stop(scriptPath("lib.vqs"), 3), Stop(main, 52)}) {
        EXPECT_TRUE(enabled(ID_STEP_INTO));
        command(ID_STEP_INTO);
        ASSERT_TRUE(waitForBreak()) << next.first << " " << next.second;
        EXPECT_EQ(breakPosition(), next);
        if (next.first.EndsWith("lib.vqs")) {
            command(ID_SHOW_EXEC_POINT);
            VqScriptView* lib = frame->getCurrentScriptView();
            ASSERT_NE(lib, nullptr);
            EXPECT_EQ(lib->filePath, next.first);
            EXPECT_EQ(lib->GetCurrentPos(), 3);
            runPendingEvents();
            EXPECT_TRUE(frame->GetTitle().Contains("(Debugging)")) << frame->GetTitle();
            saveScreenshot(frame, "run_commands_step_into");
        }
    }
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"7"}));
}

TEST_F(RunCommandsTest, RunTestsAtABreakResumesWithoutPreparingAgainAndRemovesTheResultsPage)
{
    openProject({{"r.vqs", L"var a = 1;\ntrace(getProjectGlobal(\"who\"));\n"}});
    frame->breakpointManager.addBp(scriptPath("r.vqs"), 0);
    frame->predefines = {{L"who", L"at the start"}};
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForBreak());
    // The break's page opens before the pages are counted.
    runPendingEvents();
    frame->predefines = {{L"who", L"at the break"}};
    showResultsPage();
    const size_t pages = frame->scriptNotebook->GetPageCount();
    EXPECT_TRUE(enabled(ID_RUN_TESTS));
    command(ID_RUN_TESTS);
    EXPECT_EQ(frame->resultsView, nullptr);
    EXPECT_EQ(frame->scriptNotebook->GetPageCount(), pages - 1);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"at the start"}));
}

TEST_F(RunCommandsTest, ARunStartedAfterAStopListsOnlyItsOwnMessagesWhicheverCommandStartsEither)
{
    openProject({{"s.vqs", L"var a = 1;\ntrace('done');\n"}});
    frame->breakpointManager.addBp(scriptPath("s.vqs"), 1);
    struct Case {
        int stopped;  // starts the run that is stopped at its first break
        int next;     // starts the run after it
    };
    // A step starts its run stepping, without passing the running state.
    const Case cases[] = {
        {ID_RUN_TESTS, ID_RUN_TESTS}, {ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG}, {ID_RUN_TESTS, ID_STEP_INTO},
        {ID_STEP_INTO, ID_RUN_TESTS}, {ID_STEP_INTO, ID_STEP_INTO},
    };
    for (const Case& c : cases) {
        // The application is gone: the stopped run begins with a launch, as in a fresh window.
        runner->setState(VqRunnerBase::stProjectSet);
        command(c.stopped);
        ASSERT_TRUE(waitForBreak()) << c.stopped << " " << c.next;
        command(ID_STOP_TESTS);
        ASSERT_TRUE(runEventsUntil([this] { return !runner->scriptThread.running() && drained(); }));
        // The stopped run stays in view until the next one begins.
        EXPECT_EQ(listed(umtInfo, "Stopping script execution."), 1) << c.stopped << " " << c.next;
        EXPECT_EQ(listed(umtStartScript), 1) << c.stopped << " " << c.next;
        breaksOfRun(c.next);
        EXPECT_EQ(listed(umtInfo, "Stopping script execution."), 0) << c.stopped << " " << c.next;
        EXPECT_EQ(listed(umtStartScript), 1) << c.stopped << " " << c.next;
        EXPECT_EQ(listed(umtVerification, "1 script(s) succeeded"), 1) << c.stopped << " " << c.next;
        EXPECT_EQ(traces(), (std::vector<wxString>{"done"})) << c.stopped << " " << c.next;
    }
}

TEST_F(RunCommandsTest, ARunAfterALaunchKeepsWhatTheLaunchWrote)
{
    openProject({{"l.vqs", L"trace('ran');\n"}});
    for (const int id : {ID_RUN_TESTS, ID_STEP_INTO}) {
        command(ID_RUN_TESTS);
        ASSERT_TRUE(waitForProjectEnd()) << id;
        // The application closed after the run.
        runner->setState(VqRunnerBase::stProjectSet);
        command(ID_LAUNCH);
        send(umtInfo, "launched");
        breaksOfRun(id);
        std::vector<wxString> infos;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == umtInfo)
                infos.push_back(message->text);
        ASSERT_FALSE(infos.empty()) << id;
        EXPECT_EQ(infos.front(), "launched") << id;
        EXPECT_EQ(traces(), (std::vector<wxString>{"ran"})) << id;
    }
}

TEST_F(RunCommandsTest, AfterTerminateStepIntoLeavesTheRunMarkedAsStoppedByTheUserAndTheRunCommandsClearIt)
{
    openProject({{"t.vqs", L"var a = 1;\nvar b = 2;\n"}});
    frame->breakpointManager.addBp(scriptPath("t.vqs"), 1);
    for (const int id : {ID_STEP_INTO, ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG}) {
        command(ID_RUN_TESTS);
        ASSERT_TRUE(waitForBreak()) << id;
        command(ID_TERMINATE);
        EXPECT_TRUE(frame->execStoppedByUser) << id;
        ASSERT_TRUE(runEventsUntil([this] { return !runner->scriptThread.running() && drained(); },
                                   std::chrono::seconds(120)));
        ASSERT_EQ(listed(umtInfo, "Terminated."), 1) << id;
        // The application stays connected here: no launch, whose start would clear the mark too.
        ASSERT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
        command(id);
        EXPECT_EQ(frame->execStoppedByUser, id == ID_STEP_INTO) << id;
        // The terminated run is no part of the new one.
        EXPECT_EQ(listed(umtInfo, "Terminated."), 0) << id;
        if (id == ID_STEP_INTO) {
            ASSERT_TRUE(waitForBreak());
            EXPECT_EQ(breakPosition().second, 0);
        }
        stopRun();
    }
}

TEST_F(RunCommandsTest, ACommandArrivingWhileItIsDisabledChangesNothing)
{
    openProject({{"a.vqs", L"trace(1);\n"}});
    using State = VqRunnerBase::State;
    const std::vector<State> cannotRun = {VqRunnerBase::stRunning, VqRunnerBase::stSteppingInto,
                                          VqRunnerBase::stSteppingOver, VqRunnerBase::stRecordingSent,
                                          VqRunnerBase::stRecordingReady};
    const std::vector<State> cannotLaunch = {VqRunnerBase::stConnectedIdle, VqRunnerBase::stRunning,
                                             VqRunnerBase::stBreak, VqRunnerBase::stRecordingReady};
    const std::pair<int, std::vector<State>> cases[] = {
        {ID_RUN_TESTS, cannotRun},
        {ID_RUN_WITHOUT_DEBUG, cannotRun},
        {ID_STEP_INTO, cannotRun},
        {ID_LAUNCH, cannotLaunch},
    };
    for (const auto& [id, states] : cases) {
        for (const State state : states) {
            runner->setState(state);
            runPendingEvents();
            EXPECT_FALSE(enabled(id)) << id << " " << state;
            frame->execStoppedByUser = true;
            runner->debugMode = id == ID_RUN_WITHOUT_DEBUG;
            command(id);
            runPendingEvents();
            EXPECT_EQ(runner->getState(), state) << id;
            EXPECT_FALSE(runner->scriptThread.running()) << id << " " << state;
            EXPECT_TRUE(frame->execStoppedByUser) << id << " " << state;
            EXPECT_EQ(runner->debugMode, id == ID_RUN_WITHOUT_DEBUG) << id << " " << state;
            EXPECT_TRUE(frame->userMessages.empty()) << id << " " << state;
        }
    }
    runner->setState(VqRunnerBase::stProjectSet);
}

TEST_F(RunCommandsTest, ASecondRunBreakingWhereTheLastOneEndedStillTellsItsPosition)
{
    openProject({{"one.vqs", L"var a = 1;\n"}});
    frame->breakpointManager.addBp(scriptPath("one.vqs"), 0);
    // Counts the notices the execution line's handler would get; it outlives the test body.
    const auto notices = std::make_shared<std::atomic<int>>(0);
    frame->debugPosition.setNotify([notices] { ++*notices; });
    for (int run = 1; run <= 2; ++run) {
        command(ID_RUN_TESTS);
        ASSERT_TRUE(waitForBreak()) << run;
        EXPECT_EQ(*notices, run);
        wxString file;
        int line = -1;
        int position = -1;
        frame->debugPosition.get(file, line, position);
        EXPECT_EQ(file, scriptPath("one.vqs"));
        EXPECT_EQ(position, 0);
        command(ID_RUN_TESTS);
        ASSERT_TRUE(waitForProjectEnd()) << run;
    }
}

TEST_F(RunCommandsTest, LaunchApplicationRemovesTheResultsPageAndDebugsWhatFollows)
{
    openProject({{"a.vqs", L"var a = 1;\n"}});
    showResultsPage();
    const size_t pages = frame->scriptNotebook->GetPageCount();
    runner->debugMode = false;
    ASSERT_TRUE(enabled(ID_LAUNCH));
    command(ID_LAUNCH);
    EXPECT_EQ(frame->resultsView, nullptr);
    EXPECT_EQ(frame->scriptNotebook->GetPageCount(), pages - 1);
    EXPECT_TRUE(runner->debugMode);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stLaunched);
    EXPECT_FALSE(enabled(ID_LAUNCH));
}

// Regression: a launch command left empty failed the launch without a word.
TEST_F(RunCommandsTest, LaunchApplicationWithAnEmptyCommandSaysWhyInTheMessagesAndABox)
{
    runner->modules.push_back(new VqRunnerFlex);
    openProject({{"a.vqs", L"var a = 1;\n"}});
    VqProjectOptions* options = frame->project->options();
    options->launchBrowser(true);
    options->appLoadType(VqProjectOptions::altExecCommand);
    options->launchParam(L"");
    BoxReply reply(wxID_OK);
    command(ID_LAUNCH);
    ASSERT_TRUE(runEventsUntil([&] { return reply.count > 0 && drained(); }));
    const wxString reason = "Could not launch application. Nothing to start.)";
    EXPECT_EQ(listed(umtError, reason), 1);
    EXPECT_EQ(reply.asked, reason + "|Message");
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    saveScreenshot(frame, "run_commands_empty_launch_command");
}

} // namespace
