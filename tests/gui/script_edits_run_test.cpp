// Edits made while a debugging run stands at a break: the engine's copy of the script follows the
// ones it can, and one it cannot follow stops the run or is taken back, whole.
#include "gui/script_edits_fixture.h"

#include <cstring>
#include <functional>
#include <fstream>
#include <memory>

namespace {

// Breaks on the statement of its third line; the traces tell which text ran.
const std::wstring script = L"var a = 1;\ntrace(\"first \" + a);\nvar b = 2;\ntrace(\"second \" + b);\n";
constexpr int breakLine = 2;
const std::vector<wxString> oldTraces{"first 1", "second 2"};

class ScriptEditsRunTest : public ScriptEditsTest {
protected:
    wxString path() const { return scriptPath("s.vqs"); }

    // The script opened in an editor page, with a breakpoint on its break line.
    VqScriptView* openScript()
    {
        openProject({{"s.vqs", script}});
        VqScriptView* view = addEditor(path());
        frame->breakpointManager.addBp(path(), breakLine);
        runner->debugMode = true;
        return view;
    }
};

TEST_F(ScriptEditsRunTest, AnEditTheEngineFollowsIsTakenSilentlyAndTheRunGoesOnWithTheNewText)
{
    VqScriptView* view = openScript();
    BoxReply boxes(wxID_NO);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(breakWithPage(view));
        view->InsertText(view->PositionFromLine(3) + static_cast<int>(std::strlen("trace(\"")), "new ");
        runPendingEvents();
        EXPECT_EQ(engineText(path()), utf8(view->GetText()));
        runner->run();
    }));
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(traces(), (std::vector<wxString>{"first 1", "new second 2"}));
}

TEST_F(ScriptEditsRunTest, AnEditTheEngineCannotFollowAsksAndNoTakesItBackSoTheRunGoesOnWithTheOldText)
{
    VqScriptView* view = openScript();
    BoxReply no(wxID_NO);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(breakWithPage(view));
        // The statement the script stands on goes.
        selectLine(view, breakLine);
        view->ReplaceSelection("");
        runPendingEvents();
        EXPECT_EQ(no.asked, question);
        EXPECT_EQ(no.style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
        EXPECT_EQ(utf8(view->GetText()), utf8(script));
        EXPECT_EQ(engineText(path()), utf8(script));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stBreak);
        saveScreenshot(frame, "script_edits_taken_back");
        runner->run();
    }));
    EXPECT_EQ(no.count, 1);
    EXPECT_EQ(traces(), oldTraces);
}

TEST_F(ScriptEditsRunTest, AnEditTheEngineCannotFollowAsksAndYesStopsTheRunAndTheEngineDropsTheScript)
{
    VqScriptView* view = openScript();
    runner->run();
    ASSERT_TRUE(breakWithPage(view));
    BoxReply yes(wxID_YES);
    selectLine(view, breakLine);
    view->ReplaceSelection("");
    runPendingEvents();
    EXPECT_EQ(yes.asked, question);
    stopped();
    EXPECT_EQ(engineText(path()), std::nullopt);
    // The user goes on editing.
    EXPECT_EQ(utf8(view->GetText()), "var a = 1;\ntrace(\"first \" + a);\n\ntrace(\"second \" + b);\n");
    EXPECT_EQ(traces(), std::vector<wxString>{"first 1"});
}

TEST_F(ScriptEditsRunTest, AnUndoTheEngineCannotFollowStopsTheRunWithTheMessageAndNoQuestion)
{
    VqScriptView* view = openScript();
    // Before the run the statement is cut and typed again: undoing the typing takes it away.
    selectLine(view, breakLine);
    const wxString statement = view->GetSelectedText();
    view->ReplaceSelection("");
    view->InsertText(view->PositionFromLine(breakLine), statement);
    runPendingEvents();
    ASSERT_EQ(utf8(view->GetText()), utf8(script));
    runner->run();
    ASSERT_TRUE(breakWithPage(view));

    BoxReply ok(wxID_OK);
    view->Undo();
    runPendingEvents();
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(ok.asked, cannotContinue);
    EXPECT_EQ(ok.style & (wxOK | wxICON_WARNING), wxOK | wxICON_WARNING);
    stopped();
    EXPECT_EQ(engineText(path()), std::nullopt);
}

// Regression: No to an edit whose undo a save without undo history had cleared left the edit on the
// page and the run going on with the text the engine had.
TEST_F(ScriptEditsRunTest, NoToAnEditThatCanNoLongerBeUndoneStopsTheRun)
{
    VqScriptView* view = openScript();
    editPrefs.undoAfterSave = false;
    runner->run();
    ASSERT_TRUE(breakWithPage(view));
    BoxReply no(wxID_NO);
    selectLine(view, breakLine);
    view->ReplaceSelection("");
    // Saved before the engine's answer came.
    ASSERT_TRUE(view->SaveToFile(path()));
    runPendingEvents();
    EXPECT_EQ(no.count, 2);
    EXPECT_EQ(no.asked, cannotContinue);
    stopped();
    EXPECT_EQ(engineText(path()), std::nullopt);
    EXPECT_EQ(utf8(view->GetText()), "var a = 1;\ntrace(\"first \" + a);\n\ntrace(\"second \" + b);\n");
}

class QueuedEditTest : public ScriptEditsRunTest, public ::testing::WithParamInterface<int> {};

// Regression: an edit made at the break whose report was still queued when the command resumed the run
// was left out of the engine, or only its insertion reached it at the next break.
TEST_P(QueuedEditTest, AnEditStillQueuedWhenTheRunResumesReachesTheEngineFirst)
{
    VqScriptView* view = openScript();
    BoxReply boxes(wxID_NO);
    command(ID_RUN_TESTS);
    ASSERT_TRUE(breakWithPage(view));
    // "second " + b becomes "second " + a.
    const int b = view->GetLineEndPosition(breakLine + 1) - 3;
    view->SetSelection(b, b + 1);
    view->ReplaceSelection("a");
    command(GetParam());
    while (waitForBreak())
        command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(engineText(path()), utf8(view->GetText()));
    EXPECT_EQ(traces(), (std::vector<wxString>{"first 1", "second 1"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, QueuedEditTest, testing::Values(ID_RUN_TESTS, ID_STEP_INTO),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ID_RUN_TESTS ? "RunTests" : "StepInto");
                         });

// Regression: an edit beyond the text the engine read threw out of the event handler and ended the program.
TEST_F(ScriptEditsRunTest, AnEditOutsideTheTextTheEngineReadStopsTheRun)
{
    VqScriptView* view = openScript();
    // Typed before the engine holds the script: the run reads the file, without this line.
    view->AppendText("trace(\"third\");\n");
    runPendingEvents();
    runner->run();
    ASSERT_TRUE(breakWithPage(view));
    BoxReply ok(wxID_OK);
    view->InsertText(view->GetLength(), "trace(\"fourth\");\n");
    runPendingEvents();
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(ok.asked, cannotContinue);
    stopped();
    EXPECT_EQ(engineText(path()), std::nullopt);
}

TEST_F(ScriptEditsRunTest, AnEditOfAScriptTheEngineDoesNotHoldChangesNothing)
{
    VqScriptView* view = openScript();
    const wxString notes = (projectDir / "notes.vqs").string();
    std::ofstream(notes.ToStdString()) << "var n = 1;\n";
    VqScriptView* other = addEditor(notes);
    BoxReply boxes(wxID_YES);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        // The break shows the running script's page; the user goes back to the other one, which
        // takes edits again as it gets the focus.
        frame->scriptNotebook->SetSelection(static_cast<size_t>(frame->scriptNotebook->GetPageIndex(other)));
        other->refreshReadOnly();
        ASSERT_FALSE(other->GetReadOnly());
        other->SelectAll();
        other->ReplaceSelection("");
        runPendingEvents();
        EXPECT_EQ(engineText(notes), std::nullopt);
        EXPECT_EQ(engineText(path()), utf8(view->GetText()));
        runner->run();
    }));
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(traces(), oldTraces);
}

TEST_F(ScriptEditsRunTest, WhileTheScriptRunsNoEditReachesTheEngine)
{
    const std::wstring loop = L"var n = 0;\nwhile (true) n = n + 1;\n";
    openProject({{"loop.vqs", loop}});
    VqScriptView* view = addEditor(scriptPath("loop.vqs"));
    runner->debugMode = false;
    runner->run();
    // Running, and the script read.
    ASSERT_TRUE(runEventsUntil([this] {
        return runner->getState() == VqRunnerBase::stRunning && engineText(scriptPath("loop.vqs"));
    }));
    BoxReply boxes(wxID_YES);
    // The page is read-only while the script runs; an edit that got in all the same is left alone.
    view->SetReadOnly(false);
    view->SelectAll();
    view->ReplaceSelection("");
    runPendingEvents();
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(engineText(scriptPath("loop.vqs")), utf8(loop));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRunning);
    stopRun();
}

// Regression: the insertion of a paste over a selection, queued behind the refused deletion,
// reached the engine after the restore had taken the whole paste back.
TEST_F(ScriptEditsRunTest, APasteOverASelectionTakenBackLeavesNothingOfItInTheEngine)
{
    VqScriptView* view = openScript();
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(breakWithPage(view));
        // Answered at once, and answered only once the queued events ran, as a modal box lets them.
        for (const bool eventsFirst : {false, true}) {
            std::unique_ptr<wxModalDialogHook> no;
            if (eventsFirst)
                no = std::make_unique<MessageBoxAnswer>(wxID_NO);
            else
                no = std::make_unique<BoxReply>(wxID_NO);
            selectLine(view, breakLine);
            view->ReplaceSelection("var b = 5;\ntrace(\"pasted\");");
            runPendingEvents();
            EXPECT_EQ(utf8(view->GetText()), utf8(script)) << eventsFirst;
            EXPECT_EQ(engineText(path()), utf8(script)) << eventsFirst;
        }
        runner->run();
    }));
    EXPECT_EQ(traces(), oldTraces);
}

// Keys from a caret inside a line, the last of them an edit that takes away a selection they made, while
// the run stands at its break, answered No; the breakpoints and bookmarks set before.
struct DeletionTakenBack {
    const char* name;
    std::vector<std::pair<int, bool>> breakpoints;  // line, enabled; besides the enabled one on the break line
    std::vector<std::pair<int, int>> bookmarks;     // bookmark, line
    int caretLine;
    std::vector<std::pair<int, int>> keys;  // key, modifiers
};

const std::pair<int, int> deleteKey{WXK_DELETE, wxMOD_NONE};

void PrintTo(const DeletionTakenBack& deletion, std::ostream* out)
{
    *out << deletion.name;
}

class DeletionTakenBackTest : public ScriptEditsRunTest, public ::testing::WithParamInterface<DeletionTakenBack> {};

// Regression: No took the text back, but not the breakpoint of a line that was deleted whole, which
// was gone from the margin and from the Breakpoints page.
TEST_P(DeletionTakenBackTest, NoPutsBackTheTextTheExecutionLineTheBreakpointsAndTheBookmarks)
{
    const DeletionTakenBack& deletion = GetParam();
    VqScriptView* view = openScript();
    for (const auto& [line, enabled] : deletion.breakpoints) {
        frame->breakpointManager.addBp(path(), line);
        frame->breakpointManager.enableBp(path(), line, enabled);
    }
    view->refreshBreakpoints();
    for (const auto& [bookmark, line] : deletion.bookmarks)
        view->placeBookmark(bookmark, line);
    BoxReply no(wxID_NO, BoxReply::afterQueuedEvents);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(breakWithPage(view));
        ASSERT_TRUE(runEventsUntil([&] { return view->MarkerNext(0, 1 << VqScriptView::mkDebugLine) == breakLine; }));
        runPendingEvents();
        const LinesShown before = shown(view);
        ASSERT_EQ(before.listRows.size(), deletion.breakpoints.size() + 1);

        view->GotoPos(view->PositionFromLine(deletion.caretLine) + 3);
        for (const auto& [key, modifiers] : deletion.keys)
            press(view, key, modifiers);
        EXPECT_TRUE(runEventsUntil([&] { return no.count == 1; }));
        runPendingEvents();
        EXPECT_EQ(no.asked, question);
        EXPECT_EQ(shown(view), before);
        EXPECT_EQ(engineText(path()), utf8(script));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stBreak);
        frame->dockNotebook->SetSelection(
            static_cast<size_t>(frame->dockNotebook->GetPageIndex(frame->breakpointView)));
        saveScreenshot(frame, std::string("script_edits_deletion_taken_back_") + deletion.name);
        runner->run();
        while (waitForBreak())
            runner->run();
    }));
    EXPECT_EQ(no.count, 1);
    EXPECT_EQ(traces(), oldTraces);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, DeletionTakenBackTest,
    testing::Values(
        DeletionTakenBack{"TheBreakLineWhole",
                          {},
                          {},
                          breakLine,
                          {{WXK_HOME, wxMOD_NONE}, {WXK_DOWN, wxMOD_SHIFT}, deleteKey}},
        DeletionTakenBack{"TheBreakLineWholeTypedOver",
                          {},
                          {{0, breakLine}},
                          breakLine,
                          {{WXK_HOME, wxMOD_NONE}, {WXK_DOWN, wxMOD_SHIFT}, {'X', wxMOD_NONE}}},
        DeletionTakenBack{"TwoLinesWholeWithBreakpointsOneDisabledAndBookmarks",
                          {{1, false}, {3, true}},
                          {{1, 1}, {5, breakLine}, {7, 3}},
                          1,
                          {{WXK_HOME, wxMOD_NONE}, {WXK_DOWN, wxMOD_SHIFT}, {WXK_DOWN, wxMOD_SHIFT}, deleteKey}},
        DeletionTakenBack{"FromALinesEndIntoTheBreakLine",
                          {{1, false}},
                          {{2, breakLine}},
                          1,
                          {{WXK_END, wxMOD_NONE}, {WXK_DOWN, wxMOD_SHIFT}, deleteKey}}),
    [](const testing::TestParamInfo<DeletionTakenBack>& info) { return std::string(info.param.name); });

// An edit above the statement the run stands on, made while it stands there; the lines it adds.
struct EditAboveTheBreak {
    const char* name;
    std::function<void(VqScriptView*)> edit;
    int linesAdded;
};

void PrintTo(const EditAboveTheBreak& edit, std::ostream* out)
{
    *out << edit.name;
}

class EditAboveTheBreakTest : public ScriptEditsRunTest, public ::testing::WithParamInterface<EditAboveTheBreak> {};

// Regression: once the main window drew the execution line again after such an edit (at the end of a
// recording, or a line feed typed at a line's start), it went back to the line number the statement
// had before, and Show Execution Point went there too.
TEST_P(EditAboveTheBreakTest, TheExecutionLineStaysOnTheStatementAboutToRun)
{
    const EditAboveTheBreak& edit = GetParam();
    VqScriptView* view = openScript();
    const auto executionLine = [view] { return view->MarkerNext(0, 1 << VqScriptView::mkDebugLine); };
    BoxReply boxes(wxID_NO);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(waitForBreak());
        ASSERT_TRUE(runEventsUntil([&] { return executionLine() == breakLine; }));
        edit.edit(view);
        runPendingEvents();
        const int moved = breakLine + edit.linesAdded;
        EXPECT_EQ(utf8(view->GetLine(moved)), "var b = 2;\n");
        EXPECT_EQ(engineText(path()), utf8(view->GetText()));
        EXPECT_EQ(executionLine(), moved);
        int breakpointLine = -1;
        bool enabled, valid;
        EXPECT_TRUE(frame->breakpointManager.getBp(path(), 0, breakpointLine, enabled, valid));
        EXPECT_EQ(breakpointLine, moved);
        view->GotoPos(0);
        command(ID_SHOW_EXEC_POINT);
        EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(moved));
        saveScreenshot(frame, std::string("script_edits_above_the_break_") + edit.name);

        command(ID_STEP_INTO);
        ASSERT_TRUE(waitForBreak());
        EXPECT_TRUE(runEventsUntil([&] { return executionLine() == moved + 1; })) << executionLine();
        runner->run();
    }));
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(traces(), oldTraces);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditAboveTheBreakTest,
    testing::Values(
        // Start Recording from the break, the agent's two statements, Stop Recording.
        EditAboveTheBreak{"Recorded", [](VqScriptView*) {
                              runner->setState(VqRunnerBase::stRecordingReady);
                              VqMainView::onRecord(L"click(a);");
                              VqMainView::onRecord(L"type(b);");
                              runPendingEvents();
                              runner->setState(VqRunnerBase::stBreak);
                          }, 2},
        EditAboveTheBreak{"LineTypedAbove",
                          [](VqScriptView* view) {
                              view->InsertText(view->PositionFromLine(breakLine - 1), "var x = 0;\n");
                          }, 1},
        EditAboveTheBreak{"LineFeedAtItsStart",
                          [](VqScriptView* view) { view->InsertText(view->PositionFromLine(breakLine), "\n"); }, 1}),
    [](const testing::TestParamInfo<EditAboveTheBreak>& info) { return std::string(info.param.name); });

} // namespace
