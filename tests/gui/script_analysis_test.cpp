// The editor page with the background analysis: syntax-error marks under the offending bytes, the
// page's own text analysed, edits reaching the engine's copy, the messages of the marks, and a
// variable's value while a debugging run stands at a breakpoint.
#include "script_analysis_fixture.h"
#include "vqprojectdp.h"

#include <wx/uiaction.h>

namespace {

using Omrel::VQS::vqsSourceProvider;

TEST_F(ScriptAnalysisTest, TheErrorMarkAndIndicatorSitUnderTheTokenAfterThreeByteCharacters)
{
    // "€" is three bytes: a character offset taken for a byte offset would mark too early.
    loadText("var s = \"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\";\nvar t = \"\xe2\x82\xac\"; var u = ;\nvar w = 1;\n");
    ASSERT_TRUE(analysedWithMarks());
    EXPECT_EQ(markerLines(VqScriptView::mkSyntaxError), std::vector<int>{1});
    ASSERT_FALSE(view->syntaxErrors.empty());
    const Omrel::VQS::SyntaxErrorElem& error = view->syntaxErrors.front();
    const int byteStart = view->correctPosToMultiByteLen(0, error.tokenStart.m_Offset);
    const int byteEnd = view->correctPosToMultiByteLen(0, error.readPos.m_Offset);
    ASSERT_LT(byteStart, byteEnd);
    EXPECT_FALSE(indicatorAt(byteStart - 1));
    for (int p = byteStart; p < byteEnd; ++p)
        EXPECT_TRUE(indicatorAt(p)) << p;
    EXPECT_FALSE(indicatorAt(byteEnd));
    // The marked bytes are the offending token's, in the line that has the error.
    EXPECT_EQ(view->LineFromPosition(byteStart), 1);
    EXPECT_EQ(view->findErrorMessage(error.tokenStart.m_Offset), error.message);
    EXPECT_EQ(view->findErrorMessagesOnLine(1), error.message);
    EXPECT_EQ(view->findErrorMessagesOnLine(2), wxString());
    saveScreenshot(frame, "script_analysis_error_marks");

    // The mouse resting on the marker shows "Error: " and the message highlighted, on the text the message.
    const auto dwell = [&](int position, int x, int y) {
        wxStyledTextEvent rest(wxEVT_STC_DWELLSTART, view->GetId());
        rest.SetEventObject(view);
        rest.SetPosition(position);
        rest.SetX(x);
        rest.SetY(y);
        view->GetEventHandler()->ProcessEvent(rest);
    };
    const wxPoint onLine = view->PointFromPosition(view->PositionFromLine(1));
    dwell(-1, 6, onLine.y + 4);
    EXPECT_TRUE(view->CallTipActive());
    EXPECT_EQ(view->lastTip.text, "Error: " + error.message);
    EXPECT_EQ(view->lastTip.highlightStart, 7);
    EXPECT_EQ(view->lastTip.highlightEnd, static_cast<int>(view->lastTip.text.utf8_str().length()));
    saveScreenshot(frame, "script_analysis_error_hover", false);
    view->CallTipCancel();
    dwell(byteStart, 0, 0);
    EXPECT_EQ(view->lastTip.text, error.message);
    view->CallTipCancel();
}

// Regression: the job read the file on disk when the engine held no text for the page, so an edit
// not yet saved went unanalysed.
TEST_F(ScriptAnalysisTest, AnAnalysisReadsThePagesTextNotTheFileOnDisk)
{
    loadText("var a = 1;\n");
    ASSERT_FALSE(vqsSourceProvider.holdsFileContent(name().ToStdWstring()));
    view->AppendText("var = ;\n");
    runPendingEvents();
    ASSERT_TRUE(analysedWithMarks());
    EXPECT_EQ(markerLines(VqScriptView::mkSyntaxError), std::vector<int>{1});
}

TEST_F(ScriptAnalysisTest, EditsReachTheEnginesCopyAndTheNextResultFollowsThem)
{
    loadText("var a = ;\nvar b = 1;\n");
    ASSERT_TRUE(analysedWithMarks());
    EXPECT_EQ(markerLines(VqScriptView::mkSyntaxError), std::vector<int>{0});
    // Two lines before the error: the engine's copy follows, and so do the marks.
    view->InsertText(0, "var x = 1;\nvar y = 2;\n");
    runPendingEvents();
    EXPECT_EQ(vqsSourceProvider.getFileContent(name().ToStdWstring(), false),
              view->GetText().ToStdWstring());
    view->analyse();
    ASSERT_TRUE(runEventsUntil([&] { return markerLines(VqScriptView::mkSyntaxError) == std::vector<int>{2}; }));
    // The fix removes every mark with the next result.
    view->SetSelection(view->PositionFromLine(2), view->PositionFromLine(2) + 9);
    view->ReplaceSelection("var a = 3;");
    runPendingEvents();
    EXPECT_EQ(vqsSourceProvider.getFileContent(name().ToStdWstring(), false),
              view->GetText().ToStdWstring());
    view->analyse();
    ASSERT_TRUE(runEventsUntil([&] { return markerLines(VqScriptView::mkSyntaxError).empty(); }));
    EXPECT_FALSE(indicatorAt(view->PositionFromLine(2)));
}

// Regression: between an edit and the next result, a breakpoint was placed by the statement
// positions of the text before the edit.
TEST_F(ScriptAnalysisTest, ABreakpointToggledBeforeTheNextResultLandsOnTheStatementShown)
{
    loadText("var a = 1;\n// c\nvar b = 2;\n");
    view->analyse();
    ASSERT_TRUE(runEventsUntil([&] { return view->executionPoints.size() == 2; }));
    // No job runs while a run is being prepared: the edit gets no new result.
    runner->setState(VqRunnerBase::stPrepareToRun);
    view->InsertText(0, "var x = 0;\n");
    runPendingEvents();
    ASSERT_TRUE(view->toggleBpOnLine(2));
    EXPECT_EQ(breakpointLines(), std::vector<int>{3});
    runner->setState(VqRunnerBase::stInited);
}

// A library whose statements start at offsets that fall on the comment lines of the scripts below.
const char* const libraryText = "// the library\n"
                                "\n"
                                "function helper(x)\n"
                                "{\n"
                                "    var y = x + 1;\n"
                                "    trace(\"helper \" + y);\n"
                                "    return y;\n"
                                "}\n"
                                "var libValue = 5;\n"
                                "trace(\"lib loaded\");\n"
                                "helper(libValue);\n";

// Regression: the statements of an included file were taken for the page's own, so a breakpoint
// toggled on a comment of an including script stayed on the comment, where it is never hit; the
// included file's errors were marked at their offsets on the including page.
TEST_F(ScriptAnalysisTest, ABreakpointOnACommentLandsOnTheNextStatementOfThePagesOwnText)
{
    std::filesystem::create_directories(dir.path / "sub");
    std::ofstream(dir.path / "lib.vqs") << libraryText;
    std::ofstream(dir.path / "sub" / "outer.vqs") << "// outer\ninclude \"../lib.vqs\";\ntrace(\"outer\");\n";
    // Its error lies at an offset of the including script's third line.
    std::ofstream(dir.path / "bad.vqs") << "// a comment as long as the first lines\nvar = ;\n";
    const std::string comments = "// comment line 2\n// comment line 3\n\n// comment line 5\nvar a = 1;\ntrace(a);\n";
    const struct {
        const char* page;
        std::string text;
        std::vector<int> toggled;
        int landing;
    } cases[] = {
        {"main.vqs", "include \"lib.vqs\";\n" + comments, {1, 2, 3, 4}, 5},
        {"nested.vqs", "include \"sub/outer.vqs\";\n" + comments, {1, 3, 4}, 5},
        // The included file's errors are marked on its own page, not at their offsets on this one.
        {"broken.vqs", "include \"bad.vqs\";\n" + comments, {1, 2, 4}, 5},
        // The included file's own page: its own statements, whoever includes it.
        {"lib.vqs", libraryText, {0, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        loadText(c.text, c.page);
        view->executionPoints.clear();
        view->analyse();
        ASSERT_TRUE(runEventsUntil([&] { return !view->executionPoints.empty(); }));
        EXPECT_TRUE(view->syntaxErrors.empty());
        EXPECT_TRUE(markerLines(VqScriptView::mkSyntaxError).empty());
        for (int line : c.toggled) {
            ASSERT_TRUE(view->toggleBpOnLine(line)) << line;
            EXPECT_EQ(breakpointLines(), std::vector<int>{c.landing}) << line;
            EXPECT_EQ(markerLines(VqScriptView::mkBreakpoint), std::vector<int>{c.landing}) << line;
            if (line == c.toggled.front())
                saveScreenshot(frame, std::string("script_analysis_include_breakpoint_") + c.page);
            ASSERT_TRUE(view->toggleBpOnLine(c.landing));
            EXPECT_TRUE(breakpointLines().empty());
        }
    }
    // The engine keeps the files the analyses read.
    for (const char* file : {"main.vqs", "nested.vqs", "broken.vqs", "lib.vqs", "sub/outer.vqs", "bad.vqs"})
        vqsSourceProvider.discardFileContent((dir.path / file).wstring());
}

TEST_F(ScriptAnalysisTest, TheMessagesOfALineAreThoseOfEveryDiagnosticMeetingIt)
{
    loadText("var a = 1;\nvar b = 2;\nvar c = 3;\n");
    const std::wstring file = name().ToStdWstring();
    const auto diagnostic = [&](int start, int end, const wchar_t* message) {
        return Omrel::VQS::SyntaxErrorElem{1, {start, file}, {end, file}, message};
    };
    // Line 1 spans the character offsets 11 to 22.
    view->syntaxErrors = {diagnostic(0, 4, L"first"), diagnostic(8, 11, L"touches the start"),
                          diagnostic(14, 16, L"inside"), diagnostic(22, 25, L"at the next start"),
                          diagnostic(23, 33, L"beyond")};
    const struct {
        int line;
        const char* messages;
    } cases[] = {
        {0, "first\ntouches the start"},
        {1, "touches the start\ninside\nat the next start"},
        {2, "at the next start\nbeyond"},
        {3, "beyond"},  // the empty last line: from the text's end to its end
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->findErrorMessagesOnLine(c.line), wxString(c.messages)) << c.line;
    const struct {
        int offset;
        const char* message;
    } at[] = {{0, "first"}, {4, "first"}, {5, ""}, {11, "touches the start"}, {15, "inside"}, {24, "at the next start"}};
    for (const auto& c : at)
        EXPECT_EQ(view->findErrorMessage(c.offset), wxString(c.message)) << c.offset;
}

// Puts the working folder back, which a run changes to its project's folder.
struct WorkingFolderKeeper {
    ~WorkingFolderKeeper() { std::filesystem::current_path(folder); }
    std::filesystem::path folder = std::filesystem::current_path();
};

TEST_F(ScriptAnalysisTest, RestingOnAVariableShowsItsValueOnlyWhileADebuggingRunIsStopped)
{
    const WorkingFolderKeeper keeper;
    const wxString path = loadText("var answer = 6 * 7;\ndebugger;\ntrace(answer);\n", "paused.vqs");
    VqProject project;
    project.create();
    project.getRootNode().addScript(wxFileName(path));
    project.options()->waitForAgent(false);
    project.options()->launchBrowser(false);
    project.options()->closeBrowser(false);
    ASSERT_TRUE(project.save((dir.path / "p.vqp").string()));
    VqProjectDPBase provider(&project);
    runner->setProject(&provider);
    runner->abortAnalysis = [] { analyseThread.terminate(); };
    const auto restOn = [&](const char* word) {
        view->CallTipCancel();
        view->lastTip = {};
        wxStyledTextEvent rest(wxEVT_STC_DWELLSTART, view->GetId());
        rest.SetEventObject(view);
        rest.SetPosition(view->FindText(0, view->GetLength(), word) + 2);
        view->GetEventHandler()->ProcessEvent(rest);
        return view->lastTip.text;
    };
    EXPECT_EQ(restOn("answer"), wxString());

    runner->debugMode = true;
    runner->run();
    const bool stopped =
        runEventsUntil([&] { return runner->getState() == VqRunnerBase::stBreak; }, std::chrono::seconds(60));
    EXPECT_TRUE(stopped);
    if (stopped) {
        EXPECT_EQ(restOn("answer"), "answer=42");
        EXPECT_TRUE(view->CallTipActive());
        saveScreenshot(frame, "script_analysis_value_hover", false);
        EXPECT_EQ(restOn("trace"), wxString());  // not a variable
        runner->run();
    }
    // Over: the script thread gone, the runner no longer at a break.
    EXPECT_TRUE(runEventsUntil([&] {
        return !runner->scriptThread.running() && runner->getState() != VqRunnerBase::stBreak &&
               runner->getState() != VqRunnerBase::stRunning;
    }, std::chrono::seconds(60)));
    EXPECT_EQ(restOn("answer"), wxString());
    runner->setProject(nullptr);
    runner->abortAnalysis = nullptr;
}

class ScriptTypingTest : public ScriptAnalysisTest {
protected:
    void SetUp() override
    {
        ScriptAnalysisTest::SetUp();
        editPrefs.autoCodeComplete = true;
        editPrefs.autoIndent = true;
    }
    // Types at the end of the text, as the user would.
    void typeAtEnd(const char* text)
    {
        view->GotoPos(view->GetLength());
        EXPECT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
        runPendingEvents();
        sim.Text(text);
    }
    wxUIActionSimulator sim;
};

TEST_F(ScriptTypingTest, TypingAMemberDotShowsTheObjectsMembersWithTheirImages)
{
    loadText("var o = {alpha: 1, beta: function() {}};\n");
    typeAtEnd("o.");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->AutoCompActive();
    }));
    EXPECT_EQ(view->completionList, wxString("alpha?1 beta?2 toString?2 "));
    saveScreenshot(frame, "script_analysis_completion_list", false);
    // Closed by a key, as the user does: cancelled from code, the list's window keeps the keyboard.
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !view->AutoCompActive();
    }));
}

TEST_F(ScriptTypingTest, APageThatWasNeverSavedGetsTheMembersOfItsObjects)
{
    ASSERT_TRUE(view->filePath.empty());
    view->AppendText("var o = {alpha: 1, beta: function() {}};\n");
    runPendingEvents();
    typeAtEnd("o.");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->AutoCompActive();
    }));
    EXPECT_EQ(view->completionList, wxString("alpha?1 beta?2 toString?2 "));
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !view->AutoCompActive();
    }));
}

TEST_F(ScriptTypingTest, ACallTipFollowsTheArgumentsAndGoesWithTheClosingParenthesis)
{
    loadText("function add(first, second) { return first + second; }\n");
    typeAtEnd("add(");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->CallTipActive();
    }));
    const VqScriptView::ShownTip first = view->lastTip;
    EXPECT_TRUE(first.text.StartsWith("add(")) << first.text;
    EXPECT_LT(first.highlightStart, first.highlightEnd);
    EXPECT_EQ(first.text.Mid(first.highlightStart, first.highlightEnd - first.highlightStart), "first");
    saveScreenshot(frame, "script_analysis_call_tip", false);

    sim.Text("1,");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->lastTip.highlightStart > first.highlightStart;
    }));
    EXPECT_EQ(view->lastTip.text.Mid(view->lastTip.highlightStart, view->lastTip.highlightEnd - view->lastTip.highlightStart),
              "second");

    sim.Text("2)");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !view->CallTipActive();
    }));
}

TEST_F(ScriptTypingTest, AnEnterKeepsThePreviousLinesIndentationWrittenWithTabs)
{
    editPrefs.useTab = true;
    view->refreshPreferences();
    loadText("if (true) {\n\t\tvar a = 1;");
    typeAtEnd("\r");
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->GetLineCount() == 3 && view->GetLineIndentation(2) == 2 * view->GetTabWidth();
    }));
    EXPECT_EQ(view->GetLine(2), "\t\t");
    EXPECT_EQ(view->GetCurrentPos(), view->GetLength());
}

} // namespace
