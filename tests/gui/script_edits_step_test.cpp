// Edits and the script thread: while a script runs or steps its pages are read-only, and no edit reaches
// the engine's copy of its text until the script stands at a break; an edit made there gives the next
// step, run or run without debugging what the page then shows.
#include "gui/held_requests.h"
#include "gui/script_edits_fixture.h"
#include "ide/vqprojectview.h"
#include "support/event_loop.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <tuple>

namespace {

// How the run goes on while its script waits in a statement; whether the Break command can pause it.
struct GoingOn {
    const char* name;
    std::vector<int> commands;  // from the idle runner
    bool stepIntoAtTheEnd;      // then the runner's step into, which no command gives
    VqRunnerBase::State state;
    bool breaks;
};

void PrintTo(const GoingOn& going, std::ostream* out)
{
    *out << going.name;
}

class ScriptGoesOnTest : public ScriptEditsTest, public ::testing::WithParamInterface<GoingOn> {};

// Regression: with "Mark editors read-only when running" off, a page stayed editable while a step ran and
// while a break was on its way, and an edit then reached the engine while the script thread read the text.
TEST_P(ScriptGoesOnTest, ThePagesStayReadOnlyAndNoEditReachesTheEngineUntilTheScriptStandsAtABreak)
{
    const GoingOn& going = GetParam();
    // The script waits in its second statement until the test hands on the process request.
    const std::wstring script = L"var n = 0;\nvar p = new Process(\"true\");\ntrace('went');\n";
    openProject({{"s.vqs", script}});
    // A page beside the script's, of a script the run does not read.
    std::ofstream(scriptPath("other.vqs").ToStdString()) << "var other = 1;\n";
    VqScriptView* other = addEditor(scriptPath("other.vqs"));
    const wxString path = scriptPath("s.vqs");
    VqScriptView* view = addEditor(path);
    BoxReply boxes(wxID_NO);
    HeldRequests requests;

    for (size_t i = 0; i < going.commands.size(); ++i) {
        command(going.commands[i]);
        if (i + 1 < going.commands.size()) {
            ASSERT_TRUE(waitForBreak()) << i;
        }
    }
    if (going.stepIntoAtTheEnd) {
        ASSERT_TRUE(waitForBreak());
        runner->stepInto();
    }
    ASSERT_TRUE(runEventsUntil([&] { return requests.held != nullptr; }));
    ASSERT_EQ(runner->getState(), going.state);
    EXPECT_TRUE(view->GetReadOnly());
    EXPECT_TRUE(other->GetReadOnly());
    EXPECT_TRUE(frame->projectView->tree->readOnly);
    view->InsertText(0, "x");
    EXPECT_EQ(utf8(view->GetText()), utf8(script));
    // An edit that got in all the same is left alone.
    view->SetReadOnly(false);
    view->InsertText(0, "// forced\n");
    runPendingEvents();
    EXPECT_EQ(engineText(path), utf8(script));
    EXPECT_EQ(runner->getState(), going.state);
    view->Undo();
    runPendingEvents();
    view->refreshReadOnly();
    EXPECT_TRUE(view->GetReadOnly());

    if (going.breaks) {
        // The break waits for the script's next statement; until then the script goes on.
        command(ID_SUSPEND);
        ASSERT_EQ(runner->getState(), VqRunnerBase::stBreak);
        runPendingEvents();
        EXPECT_TRUE(view->GetReadOnly());
        EXPECT_TRUE(other->GetReadOnly());
        saveScreenshot(frame, std::string("script_edits_step_break_asked_") + going.name);
        frame->ProcessWindowEvent(*requests.held);
        ASSERT_TRUE(runEventsUntil([&] { return !view->GetReadOnly(); }));
        EXPECT_EQ(breakPosition().second, static_cast<int>(script.find(L"trace")));
        view->InsertText(0, "// typed at the break\n");
        runPendingEvents();
        EXPECT_EQ(engineText(path), utf8(view->GetText()));
        command(ID_RUN_TESTS);
    } else {
        frame->ProcessWindowEvent(*requests.held);
    }
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(traces(), std::vector<wxString>{"went"});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptGoesOnTest,
    testing::Values(GoingOn{"RunWithoutDebugging", {ID_RUN_WITHOUT_DEBUG}, false, VqRunnerBase::stRunning, false},
                    GoingOn{"RunTests", {ID_RUN_TESTS}, false, VqRunnerBase::stRunning, true},
                    GoingOn{"StepInto", {ID_STEP_INTO, ID_STEP_INTO, ID_STEP_INTO}, false,
                            VqRunnerBase::stSteppingOver, true},
                    GoingOn{"RunnersStepInto", {ID_STEP_INTO, ID_STEP_INTO}, true, VqRunnerBase::stSteppingInto,
                            true}),
    [](const testing::TestParamInfo<GoingOn>& info) { return std::string(info.param.name); });

// Regression: an edit whose report was still queued when Step Into started a run from the idle runner
// reached the engine once the script stood at its first statement, though the run had taken the page's
// text with it: the engine ran it twice.
TEST_F(ScriptEditsTest, AnEditStillQueuedWhenARunStartsIsInItsTextOnce)
{
    openProject({{"s.vqs", L"trace('one');\ntrace('two');\n"}});
    const wxString path = scriptPath("s.vqs");
    VqScriptView* view = addEditor(path);
    runner->debugMode = true;
    view->InsertText(view->PositionFromLine(1), "trace('typed');\n");
    command(ID_STEP_INTO);
    // At the break, the report not yet handled.
    ASSERT_TRUE(waitUntil([] { return runner->getState() == VqRunnerBase::stBreak && runner->scriptStandsStill(); }));
    runPendingEvents();
    EXPECT_EQ(engineText(path), utf8(view->GetText()));
    command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(traces(), (std::vector<wxString>{"one", "typed", "two"}));
}

// Regression: a script page reloaded after a change outside while its script ran gave the engine the new
// text under the script thread, which went on with it.
TEST_F(ScriptEditsTest, AnOutsideChangeReloadedWhileTheScriptRunsStopsTheRun)
{
    // The script's last statement waits for its process with nothing left to read behind it.
    const std::wstring script = L"var n = 0;\nvar p = new Process(\"true\")";
    openProject({{"s.vqs", script}});
    const wxString path = scriptPath("s.vqs");
    VqScriptView* view = addEditor(path);
    HeldRequests requests;
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(runEventsUntil([&] { return requests.held != nullptr; }));
    const std::string outside = "var n = 1;\ntrace('changed');\n";
    std::ofstream(path.ToStdString()) << outside;
    BoxReply ok(wxID_OK);
    frame->reloadScript(view);
    runPendingEvents();
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(ok.asked, "Currently running file content has been changed. Can't continue execution.|Vanquil");
    stopped();
    EXPECT_EQ(utf8(view->GetText()), outside);
    EXPECT_EQ(engineText(path), outside);
    // The stop left the request to the frame, whose handler frees it.
    frame->ProcessWindowEvent(*requests.held);
}

// An edit made at the break above the statement the run stands at, or on its line, and the command given
// then.
class EditThenCommandTest : public ScriptEditsTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    // What the page shows of a statement: its line and its character offset.
    static std::pair<int, int> shownAt(VqScriptView* view, const std::string& statement)
    {
        const std::string text = utf8(view->GetText());
        const size_t at = text.find(statement);
        EXPECT_NE(at, std::string::npos) << statement;
        return {static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')),
                static_cast<int>(at)};
    }
};

const std::wstring breaksTwice =
    L"// first\nvar a = 1;\nvar b = 2;\ntrace(\"a \" + a); trace(\"a2\");\ntrace(\"b \" + b);\ntrace(\"c\");\n"
    L"trace(\"d\");\n";
constexpr int firstBreakLine = 3;
constexpr int secondBreakLine = 5;

// Regression: after an edit that moved the statement the run stood at to another line (the comment line
// above it deleted, two lines above it joined with Delete, a line typed or pasted above it), Step Into ran
// a statement too many or too few: the runner kept the line the statement had before.
TEST_P(EditThenCommandTest, TheCommandGoesOnAsThePageShowsTheScript)
{
    const std::string edit = std::get<0>(GetParam());
    const int next = std::get<1>(GetParam());
    openProject({{"s.vqs", breaksTwice}});
    const wxString path = scriptPath("s.vqs");
    VqScriptView* view = addEditor(path);
    frame->breakpointManager.addBp(path, firstBreakLine);
    frame->breakpointManager.addBp(path, secondBreakLine);
    view->refreshBreakpoints();
    const auto executionLine = [view] { return view->MarkerNext(0, 1 << VqScriptView::mkDebugLine); };
    BoxReply boxes(wxID_NO);

    command(ID_RUN_TESTS);
    ASSERT_TRUE(breakWithPage(view));
    ASSERT_TRUE(runEventsUntil([&] { return executionLine() == firstBreakLine; }));
    if (edit == "CommentLineDeleted") {
        view->GotoPos(0);
        press(view, WXK_DOWN, wxMOD_SHIFT);
        press(view, WXK_DELETE, wxMOD_NONE);
    } else if (edit == "LinesAboveJoinedWithDelete") {
        view->GotoPos(view->GetLineEndPosition(1));
        press(view, WXK_DELETE, wxMOD_NONE);
    } else if (edit == "LineTypedAbove") {
        view->GotoPos(view->PositionFromLine(2));
        for (const int key : {int{'/'}, int{'/'}, int{'X'}, int{WXK_RETURN}})
            press(view, key, wxMOD_NONE);
    } else if (edit == "TwoLinesPastedAbove") {
        view->InsertText(view->PositionFromLine(2), "var c = 3;\nvar d = 4;\n");
    } else if (edit == "TheBreakLineJoinedWithTheNext") {
        view->GotoPos(view->GetLineEndPosition(firstBreakLine));
        press(view, WXK_DELETE, wxMOD_NONE);
    }
    runPendingEvents();
    ASSERT_EQ(engineText(path), utf8(view->GetText()));
    const bool joined = edit == "TheBreakLineJoinedWithTheNext";

    command(next);
    if (next == ID_RUN_WITHOUT_DEBUG) {
        EXPECT_FALSE(waitForBreak());
    } else {
        // A step stops at the statement that follows the break's line; a run at the second breakpoint.
        const bool step = next == ID_STEP_INTO;
        const std::pair<int, int> shown = shownAt(view, step && !joined ? "trace(\"b" : "trace(\"c");
        const int line = shown.first;
        ASSERT_TRUE(waitForBreak());
        EXPECT_EQ(breakPosition().second, shown.second);
        EXPECT_TRUE(runEventsUntil([&] { return executionLine() == line; })) << executionLine() << " for " << line;
        const std::vector<wxString> before =
            step && !joined ? std::vector<wxString>{"a 1", "a2"} : std::vector<wxString>{"a 1", "a2", "b 2"};
        EXPECT_EQ(traces(), before);
        saveScreenshot(frame, "script_edits_step_" + edit + "_" + std::to_string(next));
        while (waitForBreak())
            command(ID_RUN_TESTS);
    }
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(traces(), (std::vector<wxString>{"a 1", "a2", "b 2", "c", "d"}));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditThenCommandTest,
    testing::Combine(testing::Values("CommentLineDeleted", "LinesAboveJoinedWithDelete", "LineTypedAbove",
                                     "TwoLinesPastedAbove", "TheBreakLineJoinedWithTheNext"),
                     testing::Values(ID_STEP_INTO, ID_RUN_TESTS, ID_RUN_WITHOUT_DEBUG)),
    [](const testing::TestParamInfo<std::tuple<const char*, int>>& info) {
        const int command = std::get<1>(info.param);
        return std::string(std::get<0>(info.param)) +
               (command == ID_STEP_INTO ? "ThenStepInto" : command == ID_RUN_TESTS ? "ThenRunTests" : "ThenRun");
    });

} // namespace
