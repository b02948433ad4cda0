// Edits made at a break that the page merges into one undo step, the engine having taken the first of
// them and not the last: No takes the step back, and the engine's copy of the script ends as the page
// shows it, so the run goes on with that text and stops where the page's breakpoints are.
#include "ide/analysethread.h"
#include "gui/script_edits_fixture.h"

#include <wx/clipbrd.h>

#include <functional>

namespace {

// Breakpoints on line 4 and line 7; the traces tell which text ran.
const std::string script = "// adds two numbers\n"
                           "var a = 1;\n"
                           "var b = 2;\n"
                           "trace(\"a\", a);\n"
                           "trace(\"b\", b);\n"
                           "var c = a + b;\n"
                           "trace(\"c\", c);\n"
                           "trace(\"end\");\n";
constexpr int firstBreak = 3, secondBreak = 6;
const std::vector<wxString> allTraces{"a 1", "b 2", "c 3", "end"};

using Key = std::pair<int, int>;  // key, modifiers

class UndoStepTest : public ScriptEditsTest {
protected:
    void SetUp() override
    {
        ScriptEditsTest::SetUp();
        editPrefs.autoCheckSyntax = true;
        analyseThread.init();
    }
    void TearDown() override
    {
        analyseThread.shutdown();
        ScriptEditsTest::TearDown();
    }

    wxString path() const { return scriptPath("dbg.vqs"); }

    // The script in a page with its two breakpoints, the run standing on the first.
    VqScriptView* breakOnTheFirstBreakpoint()
    {
        openProject({{"dbg.vqs", wxString::FromUTF8(script).ToStdWstring()}});
        VqScriptView* view = addEditor(path());
        frame->breakpointManager.addBp(path(), firstBreak);
        frame->breakpointManager.addBp(path(), secondBreak);
        view->refreshBreakpoints();
        command(ID_RUN_TESTS);
        EXPECT_TRUE(breakWithPage(view));
        EXPECT_TRUE(runEventsUntil([&] { return executionLine(view) == firstBreak; }));
        runPendingEvents();
        return view;
    }

    static int executionLine(VqScriptView* view) { return view->MarkerNext(0, 1 << VqScriptView::mkDebugLine); }

    // The engine's copy is the page's text, and a fresh analysis of it finds nothing wrong.
    void expectTheEngineHoldsThePagesText(VqScriptView* view)
    {
        EXPECT_EQ(engineText(path()), utf8(view->GetText()));
        view->executionPoints.clear();
        view->analyse();
        EXPECT_TRUE(runEventsUntil([&] { return !view->executionPoints.empty() && !analyseThread.isBusy(); }));
        runPendingEvents();
        EXPECT_TRUE(view->syntaxErrors.empty()) << view->syntaxErrors.front().message;
        EXPECT_EQ(view->MarkerNext(0, 1 << VqScriptView::mkSyntaxError), -1);
    }

    // From the first breakpoint: a step runs line 4 as the page shows it, the run stops on line 7 and
    // ends; the next run stops on both breakpoints again.
    void expectTheRunToGoOnAsThePageShows(VqScriptView* view)
    {
        command(ID_STEP_INTO);
        ASSERT_TRUE(breakWithPage(view));
        EXPECT_TRUE(runEventsUntil([&] { return executionLine(view) == firstBreak + 1; })) << executionLine(view);
        EXPECT_EQ(traces(), std::vector<wxString>{"a 1"});
        command(ID_RUN_TESTS);
        ASSERT_TRUE(breakWithPage(view));
        EXPECT_TRUE(runEventsUntil([&] { return executionLine(view) == secondBreak; })) << executionLine(view);
        EXPECT_EQ(traces(), (std::vector<wxString>{"a 1", "b 2"}));
        command(ID_RUN_TESTS);
        EXPECT_TRUE(waitForProjectEnd());
        EXPECT_EQ(traces(), allTraces);

        const int line4 = static_cast<int>(script.find("trace(\"a\""));
        const int line7 = static_cast<int>(script.find("trace(\"c\""));
        EXPECT_EQ(breaksOfRun(ID_RUN_TESTS), (std::vector<int>{line4, line7}));
        EXPECT_EQ(traces(), allTraces);
    }
};

// Keys pressed one at a time at the break, each edit reported and handled before the next key: the
// set-up keys, then the repeated key until the question comes.
struct MergedEdit {
    const char* name;
    int caretLine;
    std::vector<Key> setUp;
    Key repeated;
    int takenSilently;  // presses of the repeated key before the one that asks
};

void PrintTo(const MergedEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

class MergedEditTest : public UndoStepTest, public ::testing::WithParamInterface<MergedEdit> {};

// Regression: the page's undo took back the whole step, the engine kept the edits of it it had taken:
// a step ran other text than the page showed, later runs passed the breakpoint on line 7, and Redo
// then No marked errors on valid lines.
TEST_P(MergedEditTest, NoAndRedoThenNoLeaveTheEngineWithThePagesText)
{
    const MergedEdit& edit = GetParam();
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject("trace(\"pasted\", 0);"));
        wxTheClipboard->Close();
    }
    VqScriptView* view = breakOnTheFirstBreakpoint();
    const LinesShown before = shown(view);
    BoxReply no(wxID_NO, BoxReply::afterQueuedEvents);

    view->GotoPos(view->PositionFromLine(edit.caretLine));
    for (const auto& [key, modifiers] : edit.setUp)
        press(view, key, modifiers);
    int presses = 0;
    while (no.count == 0 && presses <= edit.takenSilently) {
        press(view, edit.repeated.first, edit.repeated.second, [&] { return no.count > 0; });
        ++presses;
        runPendingEvents();
    }
    EXPECT_EQ(presses, edit.takenSilently + 1);
    EXPECT_EQ(no.asked, question);
    EXPECT_EQ(shown(view), before);
    expectTheEngineHoldsThePagesText(view);

    press(view, 'Y', wxMOD_CONTROL, [&] { return no.count == 2; });
    runPendingEvents();
    EXPECT_EQ(no.count, 2);
    EXPECT_EQ(shown(view), before);
    expectTheEngineHoldsThePagesText(view);
    saveScreenshot(frame, std::string("script_edits_undo_step_") + edit.name);

    expectTheRunToGoOnAsThePageShows(view);
    EXPECT_EQ(no.count, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MergedEditTest,
    testing::Values(
        // Line 4 loses its text up to the bracket the engine has already read.
        MergedEdit{"BackSpaceFromTheLineEnd", firstBreak, {{WXK_END, wxMOD_NONE}}, {WXK_BACK, wxMOD_NONE}, 8},
        // Line 4's first word loses its last letter, then the bracket after it.
        MergedEdit{"DeleteUpToTheBracket",
                   firstBreak,
                   std::vector<Key>(4, {WXK_RIGHT, wxMOD_NONE}),
                   {WXK_DELETE, wxMOD_NONE},
                   1},
        MergedEdit{"TypedOverTheStatement",
                   firstBreak,
                   {{WXK_END, wxMOD_SHIFT}},
                   {'X', wxMOD_NONE},
                   0},
        MergedEdit{"PastedOverTheStatement",
                   firstBreak,
                   {{WXK_END, wxMOD_SHIFT}},
                   {'V', wxMOD_CONTROL},
                   0}),
    [](const testing::TestParamInfo<MergedEdit>& info) { return std::string(info.param.name); });

// Keys that reach the page before the window has handled the reports of the first: the question comes
// after all of them, whose undo steps the page may have split.
struct KeysAtOnce {
    const char* name;
    std::function<void(VqScriptView*)> place;  // the caret or the selection
    std::vector<int> keys;
};

void PrintTo(const KeysAtOnce& keys, std::ostream* out)
{
    *out << keys.name;
}

class KeysAtOnceTest : public UndoStepTest, public ::testing::WithParamInterface<KeysAtOnce> {
protected:
    // A key as the toolkit hands it to the page, its report left queued.
    static void keyInPage(VqScriptView* view, int key)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.m_uniChar = key < WXK_START ? key : WXK_NONE;
        down.SetEventObject(view);
        if (view->GetEventHandler()->ProcessEvent(down) || key >= WXK_START)
            return;
        wxKeyEvent typed(down);
        typed.SetEventType(wxEVT_CHAR);
        view->GetEventHandler()->ProcessEvent(typed);
    }
};

// Regression: only the last undo step went back, though the engine had taken none of the keys typed
// over the selection.
TEST_P(KeysAtOnceTest, NoTakesBackEveryKeyTheEngineDidNotTake)
{
    const KeysAtOnce& keys = GetParam();
    VqScriptView* view = breakOnTheFirstBreakpoint();
    const LinesShown before = shown(view);
    BoxReply no(wxID_NO, BoxReply::afterQueuedEvents);
    keys.place(view);
    for (int key : keys.keys)
        keyInPage(view, key);
    ASSERT_NE(utf8(view->GetText()), script);
    runPendingEvents();
    EXPECT_EQ(no.count, 1);
    EXPECT_EQ(no.asked, question);
    EXPECT_EQ(shown(view), before);
    expectTheEngineHoldsThePagesText(view);
    expectTheRunToGoOnAsThePageShows(view);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysAtOnceTest,
    testing::Values(KeysAtOnce{"TypedOverTheStatement",
                               [](VqScriptView* view) {
                                   view->SetSelection(view->PositionFromLine(firstBreak),
                                                      view->GetLineEndPosition(firstBreak));
                               },
                               {'x', 'y', 'z'}},
                    // The breakpoint of line 4 goes with its line and comes back with it.
                    KeysAtOnce{"TypedOverTwoLinesWhole",
                               [](VqScriptView* view) {
                                   view->SetSelection(view->PositionFromLine(firstBreak - 1),
                                                      view->PositionFromLine(firstBreak + 1));
                               },
                               {'x', 'y', 'z'}},
                    KeysAtOnce{"BackSpaceTenTimes",
                               [](VqScriptView* view) { view->GotoPos(view->GetLineEndPosition(firstBreak)); },
                               std::vector<int>(10, WXK_BACK)}),
    [](const testing::TestParamInfo<KeysAtOnce>& info) { return std::string(info.param.name); });

} // namespace
