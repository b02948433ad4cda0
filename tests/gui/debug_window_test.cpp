// The execution line of a debugging run: when it shows, which editor shows it, the page opened only
// for it and how that page goes when the run ends, and a script that cannot be shown.
#include "gui/run_fixture.h"
#include "ide/resultsview.h"
#include "ide/vqscriptviewfind.h"
#include "vqs/vqssourceprovider.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace {

using Omrel::VQS::vqsSourceProvider;

// Counts the execution positions the script thread reports from now on, passing each on to the frame.
// Made while the script stands at a break; the run is stopped before the count goes.
class CountedReports {
public:
    CountedReports() : frameCallback(runner->execPositionCallback)
    {
        runner->execPositionCallback = [this](const wchar_t* file, int line, int position) {
            ++count;
            return frameCallback(file, line, position);
        };
    }
    ~CountedReports()
    {
        runner->stop(VqRunnerBase::sfStop);
        runner->execPositionCallback = frameCallback;
    }
    CountedReports(const CountedReports&) = delete;
    CountedReports& operator=(const CountedReports&) = delete;

    std::atomic<int> count{0};

private:
    const std::function<bool(const wchar_t*, int, int)> frameCallback;
};

class DebugWindowTest : public RunTest {
protected:
    void TearDown() override
    {
        runner->debugMode = false;
        for (const wxString& name : provided)
            (void)vqsSourceProvider.discardFileContent(name.ToStdWstring());
        RunTest::TearDown();
    }

    // A script beside the project's that the project does not run itself.
    void writeScript(const std::string& name, const std::string& text)
    {
        std::ofstream(projectDir / "scripts" / name, std::ios::binary) << text;
    }

    // The engine runs this text while the file on disk holds bytes no editor loads.
    void provideUnloadable(const std::string& name, const std::wstring& text)
    {
        writeScript(name, "var s = \"\xff\xfe\";\n");
        provided.push_back(scriptPath(name));
        vqsSourceProvider.overrideFileContent(provided.back().ToStdWstring(), text);
    }

    // The line of the editor's execution-line marker; -1 when it has none.
    static int markerLine(VqScriptView* view)
    {
        return view->MarkerNext(0, 1 << VqScriptView::mkDebugLine);
    }

    size_t pages() const { return frame->scriptNotebook->GetPageCount(); }

    // The runner leaves the running states as at a run's end: the editor's execution line goes.
    static void leaveRun(VqScriptView* view)
    {
        runner->setState(VqRunnerBase::stConnectedIdle);
        EXPECT_TRUE(runEventsUntil([&] { return markerLine(view) == -1; }));
    }

    // Steps to the next statement on another line or in another file, and waits for the break there.
    static void stepInto()
    {
        runner->stepOver();
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
    }

    // Counts the frame's VQ_DEBUG_EVT as they are handled, from now on.
    void countDebugEvents()
    {
        frame->Bind(VQ_DEBUG_EVT, [this](wxCommandEvent& event) {
            ++debugEvents;
            event.Skip();
        });
    }

    std::vector<wxString> provided;
    int debugEvents = 0;
};

TEST_F(DebugWindowTest, AFreeRunningDebuggingRunShowsNoLineWithoutAnimateAndABreakShowsItAtTheStatement)
{
    openProject({{"loop.vqs", L"var n = 0;\nwhile (true) {\n    n = n + 1;\n}\n"}});
    VqScriptView* view = addEditor(scriptPath("loop.vqs"));
    countDebugEvents();
    prefs.animate = false;
    runner->debugMode = true;
    runner->run();
    ASSERT_TRUE(runEventsUntil([&] { return debugEvents >= 3 && runner->getState() == VqRunnerBase::stRunning; }));
    EXPECT_EQ(markerLine(view), -1);
    EXPECT_TRUE(frame->debugLineFile.empty());

    command(ID_SUSPEND);
    ASSERT_TRUE(waitForBreak());
    // The script stops at its next statement, which it reports first.
    EXPECT_TRUE(runEventsUntil([&] {
        wxString file;
        int position = -1;
        return frame->debugPosition.peek(file, position) && markerLine(view) == view->LineFromPosition(position) &&
               view->GetCurrentPos() == position;
    }));
    EXPECT_EQ(frame->debugLineFile, scriptPath("loop.vqs"));
    stopRun();
    EXPECT_TRUE(runEventsUntil([&] { return markerLine(view) == -1 && frame->debugLineFile.empty(); }));
}

TEST_F(DebugWindowTest, WithAnimateTheLineFollowsTheRunningScript)
{
    openProject({{"loop.vqs", L"var n = 0;\nwhile (true) {\n    n = n + 1;\n    n = n - 1;\n}\n"}});
    const wxString path = scriptPath("loop.vqs");
    VqScriptView* view = addEditor(path);
    prefs.animate = true;
    runner->debugMode = true;
    runner->run();
    EXPECT_TRUE(runEventsUntil([&] { return runner->getState() == VqRunnerBase::stRunning && markerLine(view) >= 1; }));
    stopRun();
    EXPECT_TRUE(runEventsUntil([&] { return markerLine(view) == -1; }));

    // Which statements a running script is seen at is chance: each one taken moves the line there. The
    // offsets are none the run reported, whose last position an equal one would not change.
    runner->setState(VqRunnerBase::stRunning);
    for (const int line : {2, 3, 1, 2}) {
        frame->debugPosition.set(path, line, view->PositionFromLine(line) + 1);
        runPendingEvents();
        EXPECT_EQ(markerLine(view), line);
        EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(line) + 1);
    }
    leaveRun(view);
}

// Regression: while a step went over a long wait, the caret jumped to the end of the waiting statement,
// which each slice of the wait reported as the execution position; and Replace All in a dialog opened
// at the break before, the page read-only during the step, replaced nothing and said nothing.
TEST_F(DebugWindowTest, AStepOverAWaitKeepsTheCaretAtTheStatementAndReplaceAllSaysItReplacedNothing)
{
    const std::wstring text = L"var a = 1;\npause(1500);\nvar b = 2;\n";
    openProject({{"wait.vqs", text}});
    VqScriptView* view = addEditor(scriptPath("wait.vqs"));
    const int waiting = static_cast<int>(text.find(L"pause"));
    command(ID_STEP_INTO);
    ASSERT_TRUE(waitForBreak());
    command(ID_STEP_INTO);
    ASSERT_TRUE(waitForBreak());
    ASSERT_TRUE(runEventsUntil([&] { return view->GetCurrentPos() == waiting; }));
    view->openFindDialog(true);
    ASSERT_NE(g_dlgReplace, nullptr);

    const CountedReports reports;
    command(ID_STEP_INTO);
    ASSERT_EQ(runner->getState(), VqRunnerBase::stSteppingOver);
    // Slices of the wait, each shown as it comes.
    ASSERT_TRUE(runEventsUntil([&] { return reports.count >= 3 && !frame->debugEventDue; }));
    ASSERT_EQ(runner->getState(), VqRunnerBase::stSteppingOver);
    EXPECT_EQ(view->GetCurrentPos(), waiting);
    EXPECT_EQ(markerLine(view), 1);

    ASSERT_TRUE(view->GetReadOnly());
    BoxReply boxes(wxID_OK);
    wxFindDialogEvent replaceAll(wxEVT_FIND_REPLACE_ALL, g_dlgReplace->GetId());
    replaceAll.SetEventObject(g_dlgReplace);
    replaceAll.SetFindString("var");
    replaceAll.SetReplaceString("let");
    replaceAll.SetFlags(wxFR_DOWN);
    view->GetEventHandler()->ProcessEvent(replaceAll);
    EXPECT_EQ(boxes.asked, "0 occurrence replaced|Vanquil");
    EXPECT_EQ(view->GetText(), wxString(text));

    ASSERT_TRUE(waitForBreak());
    EXPECT_TRUE(runEventsUntil([&] { return view->GetCurrentPos() == static_cast<int>(text.find(L"var b")); }));
    command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
}

TEST_F(DebugWindowTest, ManyPositionsWhileTheMainThreadIsBusyAreShownOnceAtTheLatest)
{
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\nvar c = 3;\n"}});
    const wxString path = scriptPath("a.vqs");
    VqScriptView* view = addEditor(path);
    countDebugEvents();
    prefs.animate = true;
    runner->setState(VqRunnerBase::stRunning);
    runPendingEvents();
    std::thread([&] {
        for (int i = 0; i < 1000; ++i)
            frame->debugPosition.set(path, i % 3, (i % 3) * 11);
    }).join();
    runPendingEvents();
    EXPECT_EQ(debugEvents, 1);
    // The last position set was line 999 % 3 == 0.
    EXPECT_EQ(markerLine(view), 0);
    EXPECT_EQ(frame->debugLineFile, path);
    leaveRun(view);
}

TEST_F(DebugWindowTest, ABreakWhosePositionArrivedWhileTheRunStillRanShowsTheLine)
{
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\n"}});
    const wxString path = scriptPath("a.vqs");
    VqScriptView* view = addEditor(path);
    prefs.animate = false;
    runner->debugMode = true;
    runner->setState(VqRunnerBase::stRunning);
    runPendingEvents();
    // The script thread stores the position, the main thread takes it, and only then does the break begin.
    frame->debugPosition.set(path, 1, 11);
    runPendingEvents();
    ASSERT_EQ(markerLine(view), -1);
    std::thread([] { runner->setState(VqRunnerBase::stBreak); }).join();
    EXPECT_TRUE(runEventsUntil([&] { return markerLine(view) == 1; }));
    EXPECT_EQ(view->GetCurrentPos(), 11);
    leaveRun(view);
}

// Regression: an execution position handled after the run had ended opened its script again, and that
// page took the selection from the results: "Execution Results | strings.vqs" after every F5.
TEST_F(DebugWindowTest, AnAnimatedRunEndsWithTheResultsPageAloneAndSelected)
{
    openProject({{"strings.vqs", L"var greeting = \"Hello, \" + \"Vanquil\";\nverifyEqual(greeting, \"Hello, Vanquil\");\n"}});
    prefs.animate = true;
    prefs.showResultsOnTestComplete = true;
    ASSERT_EQ(pages(), 0u);
    command(ID_RUN_TESTS);
    ASSERT_TRUE(waitForProjectEnd());
    runQueuedEventsInAModalLoop();
    ASSERT_EQ(pages(), 1u) << frame->scriptNotebook->GetPageText(1);
    EXPECT_EQ(frame->scriptNotebook->GetPage(0), static_cast<wxWindow*>(frame->resultsView));
    EXPECT_EQ(frame->scriptNotebook->GetSelection(), 0);
    EXPECT_EQ(frame->debugCurrWindow, nullptr);
    EXPECT_TRUE(frame->debugLineFile.empty());
}

struct ClosingCase {
    const char* name;
    bool openedByUser;
    bool modify;
    int reply;
    bool asked;
    bool closed;
};

void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class DebugPageClosingTest : public DebugWindowTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(DebugPageClosingTest, TheEndOfARunClosesOnlyThePageOpenedForItAskingOnlyWhenModified)
{
    const ClosingCase& c = GetParam();
    const std::string text = "var a = 1;\nvar b = 2;\nvar c = 3;\n";
    const std::string note = "// seen\n";
    openProject({{"a.vqs", wxString::FromUTF8(text).ToStdWstring()}});
    const wxString path = scriptPath("a.vqs");
    frame->breakpointManager.addBp(path, 1);
    const size_t before = pages();
    VqScriptView* userView = c.openedByUser ? addEditor(path) : nullptr;
    VqScriptView* view = nullptr;
    BoxReply reply(c.reply);
    runner->debugMode = true;
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
        view = frame->getCurrentScriptView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->filePath, path);
        EXPECT_EQ(pages(), before + 1);
        EXPECT_EQ(frame->debugCurrWindow, c.openedByUser ? nullptr : view);
        EXPECT_TRUE(userView == nullptr || userView == view);
        EXPECT_EQ(markerLine(view), 1);
        // At the statement's start, not after its first word.
        EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(1));
        // Shown again, the page it opened is still the run's.
        stepInto();
        EXPECT_EQ(frame->getCurrentScriptView(), view);
        EXPECT_EQ(frame->debugCurrWindow, c.openedByUser ? nullptr : view);
        EXPECT_EQ(markerLine(view), 2);
        if (c.modify) {
            ASSERT_TRUE(runEventsUntil([&] { return !view->GetReadOnly(); }));
            view->AppendText(wxString::FromUTF8(note));
        }
        runner->run();
    }));
    // A later state change below the running ones asks no second time.
    runner->setState(VqRunnerBase::stConnectedIdle);
    runPendingEvents();
    EXPECT_EQ(reply.count, c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(reply.asked, "Save changes to '" + path + "'?|Vanquil");
    }
    EXPECT_EQ(pages(), c.closed ? before : before + 1);
    EXPECT_EQ(frame->debugCurrWindow, c.closed || c.openedByUser ? nullptr : view);
    EXPECT_TRUE(frame->debugLineFile.empty());
    if (!c.closed) {
        EXPECT_EQ(markerLine(view), -1);
    }
    std::ifstream file(path.utf8_string(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, c.reply == wxID_YES ? text + note : text);
    if (!c.closed) {
        BoxReply discard(wxID_NO);
        ASSERT_TRUE(frame->close(view, true));
    }
    EXPECT_EQ(frame->debugCurrWindow, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugPageClosingTest,
                         ::testing::Values(ClosingCase{"OpenedByTheUser", true, false, wxID_NONE, false, false},
                                           ClosingCase{"OpenedForTheBreak", false, false, wxID_NONE, false, true},
                                           ClosingCase{"ModifiedNotSaved", false, true, wxID_NO, true, true},
                                           ClosingCase{"ModifiedSaved", false, true, wxID_YES, true, true},
                                           ClosingCase{"ModifiedCancelled", false, true, wxID_CANCEL, true, false}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

TEST_F(DebugWindowTest, AStopFollowedByAnotherStateChangeAsksOnceAboutTheModifiedPageOpenedForTheBreak)
{
    const std::string text = "var a = 1;\nvar b = 2;\n";
    const std::string typed = "x";
    openProject({{"a.vqs", wxString::FromUTF8(text).ToStdWstring()}});
    const wxString path = scriptPath("a.vqs");
    frame->breakpointManager.addBp(path, 1);
    const size_t before = pages();
    for (const int answer : {wxID_NO, wxID_YES}) {
        BoxReply reply(answer, BoxReply::afterQueuedEvents);
        command(ID_RUN_TESTS);
        ASSERT_TRUE(waitForBreak()) << answer;
        runPendingEvents();
        VqScriptView* view = frame->debugCurrWindow;
        ASSERT_NE(view, nullptr) << answer;
        ASSERT_TRUE(runEventsUntil([&] { return !view->GetReadOnly(); })) << answer;
        view->AppendText(wxString::FromUTF8(typed));
        // A stop leaves the running states, and the application's end changes the state once more before
        // the first change's event is handled.
        runner->stop(VqRunnerBase::sfStop);
        runner->setState(VqRunnerBase::stProjectSet);
        runPendingEvents();
        EXPECT_EQ(reply.count, 1) << answer;
        EXPECT_EQ(pages(), before) << answer;
        EXPECT_EQ(frame->debugCurrWindow, nullptr) << answer;
        std::ifstream file(path.utf8_string(), std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved, answer == wxID_YES ? text + typed : text) << answer;
    }
}

// What stands before the step from a, opened for debugging, into b.
enum class BeforeB { nothing, aModified, bOpen };

class OneWindowTest : public DebugWindowTest, public ::testing::WithParamInterface<BeforeB> {};

TEST_P(OneWindowTest, TheNextFileShowsInThePageOpenedForDebuggingUnlessItWasModifiedOrTheFileIsOpen)
{
    const BeforeB before = GetParam();
    openProject({{"a.vqs", L"var a = 1;\ninclude \"b.vqs\";\nvar c = 3;\n"}});
    writeScript("b.vqs", "var b = 2;\nvar d = 4;\n");
    const wxString a = scriptPath("a.vqs"), b = scriptPath("b.vqs");
    frame->breakpointManager.addBp(a, 0);
    prefs.oneWindow = true;
    const size_t pagesBefore = pages();
    VqScriptView* userB = before == BeforeB::bOpen ? addEditor(b) : nullptr;
    BoxReply reply(wxID_NO);
    runner->debugMode = true;
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
        VqScriptView* pageA = frame->debugCurrWindow;
        ASSERT_NE(pageA, nullptr);
        EXPECT_EQ(pageA->filePath, a);
        stepInto();
        EXPECT_EQ(markerLine(pageA), 1);
        if (before == BeforeB::aModified) {
            ASSERT_TRUE(runEventsUntil([&] { return !pageA->GetReadOnly(); }));
            pageA->AppendText("// seen\n");
        }
        stepInto();
        VqScriptView* pageB = frame->getCurrentScriptView();
        ASSERT_NE(pageB, nullptr);
        EXPECT_EQ(pageB->filePath, b);
        EXPECT_EQ(markerLine(pageB), 0);
        EXPECT_EQ(frame->debugLineFile, b);
        switch (before) {
        case BeforeB::nothing:
            EXPECT_EQ(pageB, pageA);
            EXPECT_EQ(frame->debugCurrWindow, pageA);
            EXPECT_EQ(pages(), pagesBefore + 1);
            EXPECT_EQ(frame->scriptNotebook->GetPageText(frame->scriptNotebook->GetSelection()), "b.vqs");
            break;
        case BeforeB::aModified:
            EXPECT_NE(pageB, pageA);
            EXPECT_EQ(frame->debugCurrWindow, pageB);
            EXPECT_EQ(pages(), pagesBefore + 2);
            break;
        case BeforeB::bOpen:
            EXPECT_EQ(pageB, userB);
            EXPECT_EQ(frame->debugCurrWindow, pageA);
            EXPECT_EQ(pages(), pagesBefore + 2);
            break;
        }
        if (before != BeforeB::nothing) {
            EXPECT_EQ(pageA->filePath, a);
            EXPECT_EQ(markerLine(pageA), -1);
        }
        runner->run();
    }));
    runPendingEvents();
    // The page opened for debugging goes; a modified one, and one the user opened, stay.
    EXPECT_EQ(pages(), before == BeforeB::nothing ? pagesBefore : pagesBefore + 1);
    EXPECT_EQ(frame->debugCurrWindow, nullptr);
    EXPECT_EQ(reply.count, 0);
    if (before != BeforeB::nothing) {
        VqScriptView* kept = frame->getCurrentScriptView();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->filePath, before == BeforeB::bOpen ? b : a);
        EXPECT_EQ(kept->GetModify(), before == BeforeB::aModified);
        EXPECT_EQ(markerLine(kept), -1);
        ASSERT_TRUE(frame->close(kept, true));
    }
}

std::string beforeBName(const ::testing::TestParamInfo<BeforeB>& info)
{
    const char* const names[] = {"Nothing", "AModified", "BOpen"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Pages, OneWindowTest, ::testing::Values(BeforeB::nothing, BeforeB::aModified, BeforeB::bOpen),
                         beforeBName);

class UnloadableScriptTest : public DebugWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnloadableScriptTest, AScriptThatCannotBeLoadedHidesTheLineAndTheRunGoesOn)
{
    const bool oneWindow = GetParam();
    prefs.oneWindow = oneWindow;
    openProject({{"a.vqs", L"var a = 1;\ninclude \"b.vqs\";\nvar c = 3;\n"}});
    provideUnloadable("b.vqs", L"var b = 2;\nvar d = 4;\n");
    const wxString a = scriptPath("a.vqs"), b = scriptPath("b.vqs");
    frame->breakpointManager.addBp(a, 1);
    frame->breakpointManager.addBp(b, 0);
    const size_t before = pages();
    BoxReply reply(wxID_OK);
    runner->debugMode = true;
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
        VqScriptView* pageA = frame->debugCurrWindow;
        ASSERT_NE(pageA, nullptr);
        EXPECT_EQ(markerLine(pageA), 1);
        runner->run();
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
        EXPECT_EQ(reply.asked, "Can't open file '" + b + "'\n\nThe file is not UTF-8 text.|Vanquil");
        EXPECT_EQ(markerLine(pageA), -1);
        EXPECT_TRUE(frame->debugLineFile.empty());
        EXPECT_EQ(pageA->filePath, a);
        EXPECT_EQ(pages(), before + 1);
        EXPECT_EQ(frame->debugCurrWindow, oneWindow ? pageA : nullptr);
        runner->run();
    }));
    EXPECT_TRUE(std::any_of(frame->userMessages.begin(), frame->userMessages.end(),
                            [](const VqUserMessage* m) { return m->text == "1 script(s) succeeded"; }));
    runPendingEvents();
    if (!oneWindow) {
        // The page a showed in was no longer the run's once b was reached: it stays.
        ASSERT_EQ(pages(), before + 1);
        ASSERT_TRUE(frame->close(frame->getCurrentScriptView(), true));
    }
    EXPECT_EQ(pages(), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, UnloadableScriptTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "OneWindow" : "PageEach"; });

TEST_F(DebugWindowTest, ARunStoppedAtABreakpointShowsItsLineMessagesAndCaption)
{
    openProject({{"shot.vqs", L"var total = 0;\nfor (var i = 0; i < 3; i++)\n    total = total + i;\n"
                              L"verifyEqual(3, total, \"sum\");\n"}});
    const wxString path = scriptPath("shot.vqs");
    frame->breakpointManager.addBp(path, 3);
    runner->debugMode = true;
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        runPendingEvents();
        VqScriptView* view = frame->getCurrentScriptView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(markerLine(view), 3);
        EXPECT_TRUE(frame->GetTitle().StartsWith("p (Debugging) - ")) << frame->GetTitle();
        ASSERT_NE(frame->messageView, nullptr);
        EXPECT_TRUE(text()->GetValue().Contains("Starting script")) << text()->GetValue();
        saveScreenshot(frame, "debug_window_break");
        runner->run();
    }));
}

} // namespace
