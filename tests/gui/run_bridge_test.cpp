// The frame as the runner's front end: where a running script stands, state changes made on the
// script thread, recorded text, the breakpoint commands and the scripts' process requests.
#include "gui/held_requests.h"
#include "gui/run_fixture.h"
#include "ide/analysethread.h"
#include "ide/vqbpview.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptviewcallback.h"
#include "vqs/vqslexerpos.h"
#include "vqs/vqsprocessrequest.h"

#include <wx/panel.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

namespace {

// Runs small script projects in a real frame and checks that runner state, the script thread and
// the menu commands show up correctly in editors, lists and messages. Tests write their scripts
// with openProject, open pages with addEditor, then either run the project or set the runner's
// state by hand. Work handed to the main thread happens only while events are pumped, so checks on
// it follow runEventsUntil or runPendingEvents. A script held at a break or in an endless loop has
// to be resumed or stopped before its test ends. Editors and the breakpoint manager count lines
// from 0, the breakpoint list's texts from 1.
class RunBridgeTest : public RunTest {};

TEST_F(RunBridgeTest, ARunningDebuggedScriptStandsWhereItLastReportedAndOneWithoutDebuggingNowhere)
{
    const std::wstring text = L"var n = 0;\nwhile (true) n = n + 1;\n";
    openProject({{"loop.vqs", text}});
    const wxString path = scriptPath("loop.vqs");
    const int loopLine = 10;  // the offset where the second line starts
    wxString file;
    int position = -1;
    // No run has started yet, so there is no position to give.
    EXPECT_FALSE(VqMainView::getRunningPosition(file, position));

    runner->debugMode = true;
    runner->run();
    // The loop never ends by itself, so the state stays running while the position is polled.
    // Waiting for an offset past the first statement shows that the report follows the script
    // rather than staying where it began.
    EXPECT_TRUE(runEventsUntil([&] {
        return runner->getState() == VqRunnerBase::stRunning && VqMainView::getRunningPosition(file, position) &&
               position >= loopLine;
    }));
    EXPECT_EQ(file, path);
    EXPECT_LT(position, static_cast<int>(text.size()));
    stopRun();

    runner->debugMode = false;
    runner->run();
    EXPECT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stRunning; }));
    // The debugged run left the path in the variable. Emptied here, it shows below that a refused
    // call writes no file name either.
    file.clear();
    EXPECT_FALSE(VqMainView::getRunningPosition(file, position));
    EXPECT_TRUE(file.empty());
    stopRun();
}

TEST_F(RunBridgeTest, ShowExecutionPointPutsTheCaretOnTheStatementWhereTheRunStopped)
{
    openProject({{"b.vqs", L"var a = 1;\nvar b = 2;\nvar c = a + b;\nvar d = c;\n"}});
    const wxString path = scriptPath("b.vqs");
    VqScriptView* view = addEditor(path);
    view->GotoPos(0);
    frame->breakpointManager.addBp(path, 2);
    EXPECT_FALSE(enabled(ID_SHOW_EXEC_POINT));
    runner->debugMode = true;
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stBreak; }));
        runPendingEvents();
        // The caret is moved away from the stop first; otherwise the check after the command would
        // pass even if the command did nothing.
        view->GotoPos(0);
        EXPECT_TRUE(enabled(ID_SHOW_EXEC_POINT));
        command(ID_SHOW_EXEC_POINT);
        // At the statement's start, not after its first word.
        EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(2));
        EXPECT_TRUE(frame->GetTitle().Contains("(Debugging)")) << frame->GetTitle();
        saveScreenshot(frame, "run_bridge_break");

        // Closed meanwhile, the script opens again at the statement.
        ASSERT_TRUE(frame->close(view, true));
        command(ID_SHOW_EXEC_POINT);
        VqScriptView* reopened = frame->getCurrentScriptView();
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->filePath, path);
        EXPECT_EQ(reopened->GetCurrentPos(), reopened->PositionFromLine(2));
        // Resumes from the break. Without it the script would stay stopped and the surrounding
        // runProject could not see the project end.
        runner->run();
    }));
}

TEST_F(RunBridgeTest, AStateChangeOnTheScriptThreadLeavesTheWindowsToTheMainThread)
{
    openProject({{"a.vqs", L"var a = 1;\n"}});
    VqScriptView* view = addEditor(scriptPath("a.vqs"));
    // Starts from a settled idle state: the pending events are run first, so that the caption kept
    // below is the idle one and a later difference comes from the thread's change alone.
    runner->setState(VqRunnerBase::stConnectedIdle);
    runPendingEvents();
    ASSERT_FALSE(view->GetReadOnly());
    const wxString idleCaption = frame->GetTitle();

    // The join guarantees that setState has returned before the checks, and no events are run in
    // between. Windows still unchanged here therefore mean that the change was deferred, not that
    // the thread was slow.
    std::thread([] { runner->setState(VqRunnerBase::stRunning); }).join();
    // Nothing the thread did reached a window; the main thread does it when it gets to it.
    EXPECT_FALSE(view->GetReadOnly());
    ASSERT_NE(frame->projectView, nullptr);
    EXPECT_FALSE(frame->projectView->tree->readOnly);
    EXPECT_EQ(frame->GetTitle(), idleCaption);
    EXPECT_TRUE(runEventsUntil([&] { return view->GetReadOnly() && frame->GetTitle() != idleCaption; }));
    EXPECT_TRUE(frame->projectView->tree->readOnly);

    // Made on the main thread, the change is checked without running events: the editor and the
    // tree have to be writable again as soon as setState returns.
    runner->setState(VqRunnerBase::stConnectedIdle);
    EXPECT_FALSE(view->GetReadOnly());
    EXPECT_FALSE(frame->projectView->tree->readOnly);
}

TEST_F(RunBridgeTest, TheEndOfARunTakesTheExecutionLineAway)
{
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\n"}});
    const wxString path = scriptPath("a.vqs");
    VqScriptView* view = addEditor(path);
    // Sets up by hand what a break leaves behind, the marker in the editor and the file name in
    // the frame, so that no real run is needed.
    view->setDebugLine(1, -1);
    frame->debugLineFile = path;
    // The runner passes through running first, so that the following idle state is a real change
    // that ends a run.
    runner->setState(VqRunnerBase::stRunning);
    runner->setState(VqRunnerBase::stConnectedIdle);
    EXPECT_TRUE(runEventsUntil([&] { return frame->debugLineFile.empty(); }));
    // MarkerNext takes a bit mask of markers, hence the shift, and gives -1 when no line from 0 on
    // carries one of them.
    EXPECT_EQ(view->MarkerNext(0, 1 << VqScriptView::mkDebugLine), -1);
}

TEST_F(RunBridgeTest, RecordedLinesLandAboveTheCaretLineWhichKeepsTheCaretAndTheyUndoInOneStep)
{
    openProject({{"r.vqs", L"first();\nlast();\n"}});
    VqScriptView* view = addEditor(scriptPath("r.vqs"));
    // Three characters into "last();", to show that the text is not inserted at the caret itself,
    // which would split the word.
    view->GotoPos(view->PositionFromLine(1) + 3);
    VqMainView::onRecord(L"click(a);\r\ntype(b);");
    EXPECT_EQ(view->GetText(), "first();\nclick(a);\r\ntype(b);\r\nlast();\n");
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(3));
    EXPECT_TRUE(view->CanUndo());
    // A single undo has to remove both recorded lines and the line end added after them.
    view->Undo();
    EXPECT_EQ(view->GetText(), "first();\nlast();\n");
}

TEST_F(RunBridgeTest, RecordedTextWithoutAnEditorSelectedGoesToANewOne)
{
    for (const bool resultsPage : {false, true}) {
        // The first pass has no page added by the test. The second selects a page that is a plain
        // panel, not an editor, so the recorded text must not go there although a page is
        // selected.
        if (resultsPage)
            frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), "Execution Results", true);
        const size_t pages = frame->scriptNotebook->GetPageCount();
        VqMainView::onRecord(L"click(a);");
        ASSERT_EQ(frame->scriptNotebook->GetPageCount(), pages + 1) << resultsPage;
        VqScriptView* view = frame->getCurrentScriptView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetText(), "click(a);\r\n") << resultsPage;
        EXPECT_EQ(view->GetCurrentPos(), view->GetLength());
    }
}

// Regression: recorded text for a read-only page was dropped without a word. Permission bits bind
// only an unprivileged user: a write-protected file is in the recording tests as nobody.
TEST_F(RunBridgeTest, RecordedTextForAReadOnlyPageGoesToANewOneAndTheMessagesSayWhy)
{
    // The page is read-only either because the preference is on and the state is a break, or
    // because its file is gone. In the second case the preference is on too, but the recording
    // state leaves the page writable.
    const struct {
        const char* name;
        bool markReadOnly;
        VqRunnerBase::State state;
        bool fileGone;
        bool intoThePage;
    } cases[] = {
        {"the run keeps its scripts from edits", true, VqRunnerBase::stBreak, false, false},
        {"a recording from a break lifts that", true, VqRunnerBase::stRecordingReady, false, true},
        {"the page's file is gone", false, VqRunnerBase::stRecordingReady, true, false},
    };
    openProject({{"r.vqs", L""}});
    const wxString path = scriptPath("r.vqs");
    const VqRunnerBase::State idle = runner->getState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.markReadOnly = c.markReadOnly;
        // Written afresh in each pass, so that every editor opens on the same single line whatever
        // an earlier pass did to the file.
        std::ofstream(path.ToStdString()) << "first();\n";
        VqScriptView* view = addEditor(path);
        runner->setState(c.state);
        if (c.fileGone) {
            std::filesystem::remove(path.ToStdString());
            view->resetFileChangeInfo();
        }
        runPendingEvents();
        ASSERT_EQ(view->GetReadOnly(), !c.intoThePage);
        const size_t pages = frame->scriptNotebook->GetPageCount();
        // Empties the message list, so that the warnings counted below come from this pass only.
        frame->restartMessages();

        // Two calls, because the second one meets what the first left: in the locked cases the new
        // page is already selected and writable, so it takes the text with neither another page
        // nor another warning.
        VqMainView::onRecord(L"click(a);");
        VqMainView::onRecord(L"type(b);");
        runPendingEvents();
        VqScriptView* target = frame->getCurrentScriptView();
        ASSERT_NE(target, nullptr);
        std::vector<wxString> warnings;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == umtWarning)
                warnings.push_back(message->text);
        if (c.intoThePage) {
            EXPECT_EQ(target, view);
            // The caret starts on "first();" and stays with that line. The first text goes in
            // above it, and the second again directly above it, thus below the first: the order of
            // recording is kept.
            EXPECT_EQ(view->GetText(), "click(a);\r\ntype(b);\r\nfirst();\n");
            EXPECT_TRUE(warnings.empty());
        } else {
            // Both land in the one new page, which is selected now; the locked one keeps its text.
            EXPECT_EQ(frame->scriptNotebook->GetPageCount(), pages + 1);
            EXPECT_NE(target, view);
            EXPECT_EQ(target->GetText(), "click(a);\r\ntype(b);\r\n");
            EXPECT_EQ(view->GetText(), "first();\n");
            EXPECT_EQ(warnings,
                      std::vector<wxString>{"'" + path + "' is read-only: the recorded text goes into a new page."});
        }
        runner->setState(idle);
        // Removes the pages of this pass, so that the next one opens a new editor for the same
        // path and counts its pages from there.
        frame->scriptNotebook->DeleteAllPages();
    }
    prefs.markReadOnly = false;
}

TEST_F(RunBridgeTest, BreakpointCommandsReachTheSelectedEditorOrAllBreakpoints)
{
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\n"}, {"b.vqs", L"var c = 3;\n"}});
    EXPECT_FALSE(enabled(ID_TOGGLE_BREAKPOINT));
    EXPECT_FALSE(enabled(ID_REMOVE_ALL_BPS));
    VqScriptView* view = addEditor(scriptPath("a.vqs"));
    EXPECT_TRUE(enabled(ID_TOGGLE_BREAKPOINT));
    view->GotoLine(1);
    command(ID_TOGGLE_BREAKPOINT);
    // This script has no editor open: the commands for all breakpoints have to reach it through
    // the manager, not through the selected page.
    frame->breakpointManager.addBp(scriptPath("b.vqs"), 0);
    const auto states = [&] {
        std::vector<bool> out;
        // The files are visited in a fixed order, so the first value belongs to a.vqs and the
        // second to b.vqs.
        for (const wxString& file : {scriptPath("a.vqs"), scriptPath("b.vqs")}) {
            for (int i = 0; i < frame->breakpointManager.getBpCount(file); ++i) {
                int line;
                bool on, valid;
                frame->breakpointManager.getBp(file, i, line, on, valid);
                out.push_back(on);
            }
        }
        return out;
    };
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));
    for (int id : {ID_ENABLE_ALL_BPS, ID_DISABLE_ALL_BPS, ID_REMOVE_ALL_BPS})
        EXPECT_TRUE(enabled(id)) << id;
    command(ID_DISABLE_ALL_BPS);
    EXPECT_EQ(states(), (std::vector<bool>{false, false}));
    command(ID_ENABLE_ALL_BPS);
    EXPECT_EQ(states(), (std::vector<bool>{true, true}));

    {
        // Answers the question box with No and keeps its text and caption, joined by a bar. The
        // inner block limits the reply to this one command.
        BoxReply no(wxID_NO);
        command(ID_REMOVE_ALL_BPS);
        EXPECT_EQ(no.asked, "Do you want to delete all breakpoints?|Vanquil");
    }
    EXPECT_EQ(states().size(), 2u);
    {
        BoxReply yes(wxID_YES);
        command(ID_REMOVE_ALL_BPS);
    }
    EXPECT_TRUE(states().empty());
    EXPECT_FALSE(enabled(ID_ENABLE_ALL_BPS));
}

// Regression: F9 on a comment of a script that includes another left the breakpoint on the comment,
// and the run never stopped there.
TEST_F(RunBridgeTest, F9OnCommentsOfAnIncludingAndOfAnIncludedScriptStopsTheRunAtTheirNextStatements)
{
    // The destructor shuts the analysis thread down on every way out of the test, including the
    // early return of a failed ASSERT.
    struct Analysis {
        Analysis() { analyseThread.init(); }
        ~Analysis() { analyseThread.shutdown(); }
    } analysis;
    // The library's statements start at offsets of the including script's comment lines.
    openProject({{"main.vqs", L"include \"lib.vqs\";\n// comment line 2\n// comment line 3\n\n// comment line 5\n"
                              L"var a = 1;\ntrace(a);\n"}});
    std::ofstream((projectDir / "scripts" / "lib.vqs").string()) << "// the library\nvar libValue = 5;\n"
                                                                   << "trace(\"lib loaded\");\n";
    const wxString main = scriptPath("main.vqs"), lib = scriptPath("lib.vqs");
    for (const auto& [file, toggled, landing] : {std::tuple{lib, 0, 1}, std::tuple{main, 1, 5}}) {
        VqScriptView* view = addEditor(file);
        view->analyse();
        // The analysis works in the background. The breakpoint is toggled only once its execution
        // points are there, since they tell where a statement starts.
        ASSERT_TRUE(runEventsUntil([&] { return !view->executionPoints.empty(); })) << file;
        view->GotoLine(toggled);
        command(ID_TOGGLE_BREAKPOINT);
        EXPECT_EQ(view->MarkerNext(0, 1 << VqScriptView::mkBreakpoint), landing) << file;
    }
    runPendingEvents();
    VqBreakpointListView* list = frame->breakpointView->listView;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0), "lib.vqs, line 2");
    EXPECT_EQ(list->GetItemText(1), "main.vqs, line 6");
    frame->dockNotebook->SetSelection(static_cast<size_t>(frame->dockNotebook->GetPageIndex(frame->breakpointView)));
    saveScreenshot(frame, "run_bridge_include_breakpoints");

    runner->debugMode = true;
    command(ID_RUN_TESTS);
    std::vector<std::pair<wxString, int>> breaks;
    // Every stop is noted and then resumed by the same command that started the run. The loop ends
    // when no further break comes, so an extra or a missing stop shows up in the compared list.
    while (waitForBreak()) {
        const auto [file, offset] = breakPosition();
        // The runner reports an offset into the file, which is turned into a line number to
        // compare with the line the marker landed on.
        breaks.emplace_back(file, Omrel::VQS::VqsLexerPosBase(offset, file.ToStdWstring()).getLineNum());
        command(ID_RUN_TESTS);
    }
    EXPECT_TRUE(waitForProjectEnd());
    // The include is the first line of main.vqs, so the library's statement stops the run before
    // the one in main.vqs.
    EXPECT_EQ(breaks, (std::vector<std::pair<wxString, int>>{{lib, 1}, {main, 5}}));
    EXPECT_EQ(traces(), (std::vector<wxString>{"lib loaded", "1"}));
}

TEST_F(RunBridgeTest, TheBreakpointListsCommandsGoToTheBreakpointsPageAndAreOffWithoutIt)
{
    ASSERT_NE(frame->breakpointView, nullptr);
    openProject({{"a.vqs", L"var a = 1;\n"}});
    addEditor(scriptPath("a.vqs"));
    command(ID_TOGGLE_BREAKPOINT);
    runPendingEvents();
    VqBreakpointListView* list = frame->breakpointView->listView;
    ASSERT_EQ(list->GetItemCount(), 1);
    // The commands for a single breakpoint act on the list's selection. The selected one is
    // enabled, so only disabling it is on offer.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(enabled(ID_DISABLE_BREAKPOINT));
    EXPECT_FALSE(enabled(ID_ENABLE_BREAKPOINT));
    command(ID_DISABLE_BREAKPOINT);
    int line;
    bool on = true, valid;
    ASSERT_TRUE(frame->breakpointManager.getBp(scriptPath("a.vqs"), 0, line, on, valid));
    EXPECT_FALSE(on);

    const int page = frame->dockNotebook->GetPageIndex(frame->breakpointView);
    ASSERT_NE(page, wxNOT_FOUND);
    // Sends the frame the notice that a click on the page's close button would cause. The handler
    // only has to drop its pointer to the view; the page itself is deleted separately below, after
    // the notice, while its index still holds.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, ID_DOCK_NOTEBOOK);
    close.SetSelection(page);
    close.SetEventObject(frame->dockNotebook);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(frame->breakpointView, nullptr);
    ASSERT_TRUE(frame->dockNotebook->DeletePage(static_cast<size_t>(page)));
    for (int id : {ID_ENABLE_BREAKPOINT, ID_DISABLE_BREAKPOINT, ID_REMOVE_BREAKPOINT})
        EXPECT_FALSE(enabled(id)) << id;
    // The breakpoint is still in the manager, though disabled, and the commands for all
    // breakpoints do not depend on the page.
    EXPECT_TRUE(enabled(ID_ENABLE_ALL_BPS));
}

TEST_F(RunBridgeTest, AScriptStartsAProcessThroughTheFrame)
{
    // Started, it runs: no end notice is needed, which only a running event loop would bring.
    openProject({{"p.vqs", L"var p = new Process(\"sleep 60\");\n"
                           L"verifyEqual(true, p.isRunning(), \"running\");\n"
                           L"p.kill();\n"}});
    EXPECT_TRUE(runProject());
    const VqUserMessageList& list = frame->userMessages;
    // The verification inside the script counts as well: the success message stands for a process
    // that was started and seen running before it was killed.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const VqUserMessage* m) {
        return m->text == "1 script(s) succeeded";
    }));
}

TEST_F(RunBridgeTest, ARequestItsScriptAbandonedOnAStopIsFreedByTheFrame)
{
    openProject({{"p.vqs", L"var p = new Process(\"sh -c \\\"exit 0\\\"\");\n"}});
    runner->scriptStopTimeout = 120000;
    HeldRequests requests;
    runner->run();
    // The request is caught before the frame handles it, so the script is still waiting for its
    // process when the run is stopped.
    ASSERT_TRUE(runEventsUntil([&] { return requests.held != nullptr; }));
    stopRun();
    auto* data = static_cast<Omrel::VQS::VqProcessExecuteData*>(requests.held->GetClientData());
    ASSERT_NE(data, nullptr);
    {
        // The data is shared with the script thread, so the flag is read under its mutex. The
        // block releases the lock before the handler below deletes the data, and the mutex with
        // it.
        wxMutexLocker lock(data->mutex);
        EXPECT_TRUE(data->canceled);
    }
    // The frame's handler deletes it: the address sanitizer reports a leak otherwise.
    frame->ProcessWindowEvent(*requests.held);
    // The event outlives the data it carried, so its pointer has to be cleared for nothing to use
    // or free the data again.
    EXPECT_EQ(requests.held->GetClientData(), nullptr);
}

} // namespace
