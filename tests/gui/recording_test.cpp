// Recording from the application Launch Application started: the simulated user acts once recording
// starts, and the recorded statements land in the selected editor, or in a page the recorder makes,
// above the line that holds the caret.
#include "gui/run_fixture.h"
#include "runner/flexmodule.h"
#include "simapp/simapp_project.h"
#include "support/help_pages.h"
#include "support/process_gone.h"
#include "vqs/vqsprocess.h"

#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class RecordingFromTheLaunchedApplication : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        runner->modules.push_back(new VqRunnerFlex);
    }
    void TearDown() override
    {
        RunTest::TearDown();
        // A failed test may leave the application behind: it goes with the test.
        if (launched > 0 && !isGone(launched))
            kill(static_cast<pid_t>(launched), SIGKILL);
    }

    // The project launches vqsimapp, whose user plays the steps file; the file is read at each launch.
    void writeProject(const std::string& script)
    {
        // A copy that an unprivileged run can reach, where its runner made one.
        const char* const copy = std::getenv("VANQUIL_TEST_SIMAPP");
        app.writeProject(std::string(copy ? copy : VQSIMAPP_PATH) + " --user " + (app.dir / "steps").string(), script);
    }
    void writeSteps(const std::string& steps) { std::ofstream(app.dir / "steps") << steps; }

    // Launch Application, until the agent is in and recording can start.
    void launch()
    {
        ASSERT_TRUE(enabled(ID_LAUNCH));
        command(ID_LAUNCH);
        launched = Omrel::VQS::getVqsProcessPid(runner->getFlexModule()->launchedApp);
        ASSERT_GT(launched, 0);
        // The agent is accepted, and its messages read, on the toolkit's whole loop, which has not run since.
        EXPECT_FALSE(enabled(ID_START_RECORD));
        ASSERT_TRUE(yieldUntil([&] { return enabled(ID_START_RECORD); }, std::chrono::seconds(60)));
    }

    void terminate()
    {
        command(ID_TERMINATE);
        EXPECT_TRUE(yieldUntil([&] { return isGone(launched); }, std::chrono::seconds(60)));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    }

    simapptest::BatchProject app;
    long launched = 0;
};

TEST_F(RecordingFromTheLaunchedApplication, TheRecordedTextLandsInTheSelectedEditor)
{
    writeSteps("action Login/userName input \"bob\"\nverify Login/userName text\n");
    writeProject("first();\nlast();\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    VqScriptView* view = frame->openScriptView((app.dir / "s.vqs").string(), true);
    ASSERT_NE(view, nullptr);
    view->GotoLine(1);

    EXPECT_FALSE(enabled(ID_START_RECORD));
    launch();
    command(ID_START_RECORD);
    EXPECT_TRUE(yieldUntil([&] { return view->GetText().Contains("verifyEqual"); }, std::chrono::seconds(60)))
        << view->GetText();
    EXPECT_TRUE(enabled(ID_STOP_RECORD));
    command(ID_STOP_RECORD);
    EXPECT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    // A check's text ends its own line, so the line opened for it stays empty below it; the caret
    // stays on the line that held it.
    EXPECT_EQ(view->GetText().ToStdString(),
              "first();\n"
              "LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"bob\");\r\n"
              "verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"userName\")=>text,\"bob\");\r\n"
              "\r\n"
              "last();\n");
    int column = -1;
    EXPECT_EQ(view->GetCurLine(&column), "last();\n");
    EXPECT_EQ(column, 0);
    saveScreenshot(frame, "recording_selected_editor");
    terminate();
}

// The help book's page on recording shows the steps of its simulated user and the script they record.
TEST_F(RecordingFromTheLaunchedApplication, TheHelpPagesExampleIsWhatTheRecorderWrites)
{
    std::string steps, script;
    for (const HelpBlock& block : helpBlocks(readFile(helpFolder() / "recording.html"))) {
        if (block.file == "steps.txt")
            steps = block.text;
        else if (block.file == "recorded.vqs")
            script = block.text;
    }
    ASSERT_FALSE(steps.empty());
    ASSERT_FALSE(script.empty());
    writeSteps(steps);
    writeProject("");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    VqScriptView* view = frame->openScriptView((app.dir / "s.vqs").string(), true);
    ASSERT_NE(view, nullptr);

    launch();
    command(ID_START_RECORD);
    // The grid's check is the last step.
    EXPECT_TRUE(yieldUntil([&] { return view->GetText().Contains("]]);"); }, std::chrono::seconds(60)))
        << view->GetText();
    command(ID_STOP_RECORD);
    EXPECT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    wxString recorded = view->GetText();
    recorded.Replace("\r\n", "\n");
    EXPECT_EQ(recorded.ToStdString(), script);
    terminate();
}

// The user's steps of two recordings, and the lines they record (a check's text ends its own line, so an
// empty line follows it). The two differ in every statement, so that the page shows where each went.
const char* const firstSteps = "action Login/userName input \"alice\"\n"
                               "action Login/roles select \"tester\"\n"
                               "action Login/Login click\n"
                               "verify Login/userName text\n";
const std::vector<std::string> firstLines = {
    "LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"alice\");",
    "LoginForm(\"Login\")->FlexList(\"roles\")=>select(\"tester\");",
    "LoginForm(\"Login\")->FlexButton(\"Login\")=>click();",
    "verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"userName\")=>text,\"alice\");",
    "",
};
// The empty line below them.
constexpr int lastLineOfFirstRecording = 5;
const char* const secondSteps = "action Login/password input \"secret\"\n"
                                "action Login/roles select \"viewer\"\n"
                                "verify Login/password text\n";
const std::vector<std::string> secondLines = {
    "LoginForm(\"Login\")->FlexTextInput(\"password\")=>input(\"secret\");",
    "LoginForm(\"Login\")->FlexList(\"roles\")=>select(\"viewer\");",
    "verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"password\")=>text,\"secret\");",
    "",
};

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// How the second recording into the page the first one made begins.
struct SecondRecording {
    const char* name;
    // Terminate Application and Launch Application again; otherwise the same application's user stops
    // recording and waits for it to start again.
    bool relaunch;
    // Where the user clicks before it; the page's last line is the empty one below the first recording.
    int caretLine;
};

void PrintTo(const SecondRecording& second, std::ostream* out)
{
    *out << second.name;
}

class SecondRecordingIntoTheRecordersPage : public RecordingFromTheLaunchedApplication,
                                            public testing::WithParamInterface<SecondRecording> {
protected:
    // Puts the caret on the line as a user does: a click in the line's text, then Home.
    void clickLine(VqScriptView* view, int line)
    {
        ASSERT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
        view->EnsureVisibleEnforcePolicy(line);
        runPendingEvents();
        const int x = view->GetMarginWidth(0) + view->GetMarginWidth(1) + view->TextWidth(0, "LoginForm");
        const wxPoint inLine(x, view->PointFromPosition(view->PositionFromLine(line)).y + view->TextHeight(line) / 2);
        movePointer(view->ClientToScreen(inLine));
        wxUIActionSimulator sim;
        sim.MouseClick();
        ASSERT_TRUE(yieldUntil([&] { return view->GetCurrentLine() == line; })) << view->GetCurrentLine();
        sim.KeyDown(WXK_HOME);
        sim.KeyUp(WXK_HOME);
        ASSERT_TRUE(yieldUntil([&] { return view->GetCurrentPos() == view->PositionFromLine(line); }))
            << view->GetCurrentPos();
    }
};

TEST_P(SecondRecordingIntoTheRecordersPage, LandsInOrderAboveTheCaretLineWhichKeepsTheCaret)
{
    const SecondRecording& second = GetParam();
    writeSteps(second.relaunch ? std::string(firstSteps) : std::string(firstSteps) + "record off\n" + secondSteps);
    writeProject("first();\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    ASSERT_EQ(frame->getCurrentScriptView(), nullptr);

    launch();
    command(ID_START_RECORD);
    VqScriptView* view = nullptr;
    ASSERT_TRUE(yieldUntil([&] {
        view = frame->getCurrentScriptView();
        return view && view->GetLineCount() == lastLineOfFirstRecording + 1;
    }, std::chrono::seconds(60))) << (view ? view->GetText() : wxString("no page"));
    ASSERT_EQ(view->GetText().ToStdString(), joinLines(firstLines));
    if (second.relaunch) {
        command(ID_STOP_RECORD);
        terminate();
        writeSteps(secondSteps);
        launch();
    } else {
        ASSERT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; },
                               std::chrono::seconds(60)));
    }
    EXPECT_EQ(view->GetCurrentPos(), view->GetLength());

    clickLine(view, second.caretLine);
    command(ID_START_RECORD);
    std::vector<std::string> expected = firstLines;
    expected.insert(expected.begin() + second.caretLine, secondLines.begin(), secondLines.end());
    const std::string expectedText = joinLines(expected);
    // Every recorded text opens a line of its own.
    EXPECT_TRUE(yieldUntil([&] { return view->GetLineCount() == static_cast<int>(expected.size()) + 1; },
                           std::chrono::seconds(60)))
        << view->GetText();
    EXPECT_EQ(view->GetText().ToStdString(), expectedText);
    const int caretLine = second.caretLine + static_cast<int>(secondLines.size());
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(caretLine)) << view->GetCurrentLine();
    // What the user reads in the status bar.
    const wxString lineField = wxString::Format("Ln %d", caretLine + 1);
    EXPECT_TRUE(yieldUntil([&] { return frame->GetStatusBar()->GetStatusText(2) == lineField; }))
        << frame->GetStatusBar()->GetStatusText(2);
    command(ID_STOP_RECORD);
    EXPECT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    saveScreenshot(frame, std::string("recorded_page_second_recording_") + second.name);
    terminate();
}

INSTANTIATE_TEST_SUITE_P(
    CaretLines, SecondRecordingIntoTheRecordersPage,
    testing::Values(SecondRecording{"OnLine2AfterARelaunch", true, 1},
                    SecondRecording{"OnTheFirstLineOfTheSameApplication", false, 0},
                    SecondRecording{"OnTheLastLineAfterARelaunch", true, lastLineOfFirstRecording}),
    [](const testing::TestParamInfo<SecondRecording>& info) { return std::string(info.param.name); });


// Permission bits bind only an unprivileged user: these run as nobody (vqide_tests.unprivileged).
class RecordingUnprivileged : public RecordingFromTheLaunchedApplication {
protected:
    void SetUp() override
    {
        // After the fixture's own: its tear-down needs the frame, also when the test is skipped.
        RecordingFromTheLaunchedApplication::SetUp();
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not bind root";
    }

    static void writeProtect(const std::filesystem::path& file)
    {
        namespace fs = std::filesystem;
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // What the Messages page was told about recorded text that its page could not take.
    std::vector<wxString> readOnlyWarnings() const
    {
        std::vector<wxString> out;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == umtWarning && message->text.Contains("read-only"))
                out.push_back(message->text);
        return out;
    }
    wxString redirected(const wxString& path) const
    {
        return "'" + path + "' is read-only: the recorded text goes into a new page.";
    }

    wxString scriptPath() const { return (app.dir / "s.vqs").string(); }

    // The project with its script write-protected, opened, and the script's page selected, locked;
    // null when it is not.
    VqScriptView* openWriteProtectedScript(const std::string& steps, const std::string& script)
    {
        writeSteps(steps);
        writeProject(script);
        writeProtect(app.dir / "s.vqs");
        EXPECT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
        VqScriptView* locked = frame->openScriptView(scriptPath(), true);
        EXPECT_TRUE(locked && locked->GetReadOnly()) << "no locked page";
        return locked && locked->GetReadOnly() ? locked : nullptr;
    }
};

// Regression: every statement recorded for the page of a write-protected script was dropped
// without a word.
TEST_F(RecordingUnprivileged, TheTextForAWriteProtectedScriptGoesToANewPageAndTheMessagesSayWhy)
{
    VqScriptView* locked = openWriteProtectedScript("action Login/userName input \"bob\"\n"
                                                    "action Login/roles select \"tester\"\n"
                                                    "verify Login/userName text\n",
                                                    "first();\nlast();\n");
    ASSERT_NE(locked, nullptr);
    const wxString path = scriptPath();
    locked->GotoLine(0);

    launch();
    command(ID_START_RECORD);
    VqScriptView* page = nullptr;
    EXPECT_TRUE(yieldUntil([&] {
        page = frame->getCurrentScriptView();
        return page != locked && page && page->GetText().Contains("verifyEqual");
    }, std::chrono::seconds(60)));
    command(ID_STOP_RECORD);
    EXPECT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    ASSERT_NE(page, locked);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetText().ToStdString(),
              joinLines({"LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"bob\");",
                         "LoginForm(\"Login\")->FlexList(\"roles\")=>select(\"tester\");",
                         "verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"userName\")=>text,\"bob\");", ""}));
    EXPECT_EQ(locked->GetText(), "first();\nlast();\n");
    EXPECT_EQ(readOnlyWarnings(), std::vector<wxString>{redirected(path)});
    EXPECT_TRUE(yieldUntil([&] { return frame->messageView->messageText->GetValue().Contains(redirected(path)); }));
    saveScreenshot(frame, "recording_write_protected_script");
    terminate();
}

// Regression: the note about the write-protected page counted as a warning of the run that followed
// the recording, whose results said "WARNINGS FOUND" where a writable page gave "ALL OK".
TEST_F(RecordingUnprivileged, TheNoteAboutAWriteProtectedScriptLeavesTheNextRunAllOk)
{
    prefs.showResultsOnTestComplete = true;
    prefs.autoSaveOnRun = false;
    VqScriptView* locked = openWriteProtectedScript("action Login/userName input \"bob\"\n"
                                                    "verify Login/userName text\n",
                                                    "trace(\"ran\");\n");
    ASSERT_NE(locked, nullptr);
    const wxString path = scriptPath();

    launch();
    command(ID_START_RECORD);
    EXPECT_TRUE(yieldUntil([&] {
        VqScriptView* page = frame->getCurrentScriptView();
        return page && page != locked && page->GetText().Contains("verifyEqual");
    }, std::chrono::seconds(60)));
    command(ID_STOP_RECORD);
    ASSERT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), std::vector<wxString>{"ran"});
    const wxString page = pageTextOnceItShows("Startup");
    EXPECT_TRUE(page.Contains("Result:\tALL OK")) << page;
    // The row's name stands in a block of its own.
    EXPECT_TRUE(page.Contains("Startup\nPass")) << page;
    EXPECT_FALSE(page.Contains("read-only")) << page;
    // The tester still reads the note where it was written.
    EXPECT_EQ(readOnlyWarnings(), std::vector<wxString>{redirected(path)});
    wxTextCtrl* const messages = frame->messageView->messageText;
    const int noteAt = messages->GetValue().Find(redirected(path));
    EXPECT_NE(noteAt, wxNOT_FOUND);
    messages->ShowPosition(noteAt);
    EXPECT_TRUE(yieldUntil([&] { return showsMoreThanOneColour(frame->resultsView); }));
    saveScreenshot(frame, "recording_write_protected_script_then_run");
    terminate();
}

// The folder watcher locks the page while the recording goes on: what comes after goes to a new page.
TEST_F(RecordingUnprivileged, AScriptWriteProtectedWhileRecordingSendsTheRestToANewPage)
{
    // The watch works through a running loop, as the program's main loop is.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    writeProject("first();\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    const wxString path = (app.dir / "s.vqs").string();
    VqScriptView* view = frame->openScriptView(path, true);
    ASSERT_NE(view, nullptr);
    const VqRunnerBase::State idle = runner->getState();
    runner->setState(VqRunnerBase::stRecordingReady);
    VqMainView::onRecord(L"click(a);");
    writeProtect(app.dir / "s.vqs");
    EXPECT_TRUE(yieldUntil([&] { return view->GetReadOnly(); }, std::chrono::seconds(60)));
    VqMainView::onRecord(L"type(b);");
    runPendingEvents();
    VqScriptView* page = frame->getCurrentScriptView();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, view);
    EXPECT_EQ(view->GetText(), "click(a);\r\nfirst();\n");
    EXPECT_EQ(page->GetText(), "type(b);\r\n");
    EXPECT_EQ(readOnlyWarnings(), std::vector<wxString>{redirected(path)});
    runner->setState(idle);
}

} // namespace
