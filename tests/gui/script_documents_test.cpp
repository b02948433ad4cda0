// Script documents in the main frame: new pages and their names, opening by path, showing a line,
// saving and the questions before a close, renames, the recent-scripts list and the status bar.
#include "ide/analysethread.h"
#include "ide/vqbpview.h"
#include "ide/vqoptionsdlg.h"
#include "script_documents_fixture.h"
#include "support/trace_log.h"
#include "support/unix_socket.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqssourceprovider.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

namespace {

using Omrel::VQS::vqsSourceProvider;

std::wstring held(const wxString& name)
{
    return vqsSourceProvider.holdsFileContent(name.ToStdWstring())
               ? vqsSourceProvider.getFileContent(name.ToStdWstring(), false)
               : L"<none>";
}

TEST_F(ScriptDocumentsTest, NewScriptsAreNumberedAndAClosedNameNeverComesBack)
{
    command(wxID_NEW);
    command(wxID_NEW);
    EXPECT_EQ(captions(), (std::vector<wxString>{"new0001.vqs", "new0002.vqs"}));
    // The engine can run and analyse the unsaved scripts by their names.
    EXPECT_EQ(held("new0002.vqs"), L"");
    command(wxID_CLOSE);
    command(wxID_CLOSE);
    EXPECT_EQ(pageCount(), 0u);
    command(wxID_NEW);
    EXPECT_EQ(captions(), std::vector<wxString>{"new0003.vqs"});
}

TEST_F(ScriptDocumentsTest, APageWithTheModifiedMarkBlocksItsName)
{
    frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), "new0001.vqs*", true);
    VqScriptView* view = frame->openNewScriptView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(caption(view), "new0002.vqs");
}

TEST_F(ScriptDocumentsTest, SaveOfANeverSavedScriptAsksForANameWithItsCaptionAndKeepsItsBreakpoints)
{
    VqScriptView* view = frame->openNewScriptView();
    view->SetText("var a = 1;\nvar b = 2;\n");
    ASSERT_TRUE(frame->breakpointManager.addBp("new0001.vqs", 1));
    const wxString path = (dir.path / "saved.vqs").string();
    DialogAnswers answers({{wxID_OK, path}});
    command(wxID_SAVE);
    EXPECT_EQ(answers.shown, std::vector<wxString>{"Save As...|new0001.vqs"});
    EXPECT_EQ(fileBytes(path), "var a = 1;\nvar b = 2;\n");
    EXPECT_EQ(view->filePath, path);
    EXPECT_EQ(caption(view), "saved.vqs");
    EXPECT_FALSE(view->GetModify());
    EXPECT_TRUE(breakpoints("new0001.vqs").empty());
    EXPECT_EQ(breakpoints(path), (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(held(path), L"var a = 1;\nvar b = 2;\n");
}

TEST_F(ScriptDocumentsTest, SaveAsCancelledChangesNothing)
{
    const wxString path = writeFile("a.vqs", "var a;\n");
    VqScriptView* view = open(path);
    view->AppendText("x");
    DialogAnswers answers({{wxID_CANCEL, ""}});
    command(wxID_SAVEAS);
    EXPECT_EQ(answers.shown, std::vector<wxString>{"Save As...|a.vqs"});
    EXPECT_EQ(view->filePath, path);
    EXPECT_TRUE(view->GetModify());
    EXPECT_EQ(caption(view), "a.vqs*");
}

TEST_F(ScriptDocumentsTest, SaveAsAndRenamesKeepTheBreakpointsAndTheUnsavedText)
{
    const wxString first = writeFile("a.vqs", "var a;\nvar b;\nvar c;\n");
    VqScriptView* view = open(first);
    ASSERT_TRUE(frame->breakpointManager.addBp(first, 1));
    ASSERT_TRUE(frame->breakpointManager.addBp(first, 2));
    ASSERT_TRUE(frame->breakpointManager.enableBp(first, 2, false));
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {2, false}};

    const wxString second = (dir.path / "b.vqs").string();
    {
        DialogAnswers answers({{wxID_OK, second}});
        ASSERT_TRUE(frame->saveAs(view, frame->getScriptName(view)));
    }
    EXPECT_EQ(breakpoints(second), expected);
    EXPECT_TRUE(breakpoints(first).empty());

    // The project tree renamed the open script's file.
    view->AppendText("// unsaved");
    const wxString third = (dir.path / "c.vqs").string();
    std::filesystem::rename(second.ToStdString(), third.ToStdString());
    EXPECT_EQ(frame->OnScriptRename(second, third), view);
    EXPECT_EQ(view->filePath, third);
    EXPECT_EQ(caption(view), "c.vqs*");
    EXPECT_TRUE(view->GetText().EndsWith("// unsaved"));
    EXPECT_EQ(breakpoints(third), expected);
    EXPECT_EQ(pageCount(), 1u);
}

TEST_F(ScriptDocumentsTest, RenamingAClosedScriptOpensItUnderItsNewNameAndDropsTheOldRecentEntry)
{
    const wxString before = writeFile("old.vqs", "var a;\nvar b;\n");
    VqScriptView* view = open(before);
    ASSERT_TRUE(frame->close(view, true));
    ASSERT_TRUE(frame->breakpointManager.addBp(before, 1));
    EXPECT_EQ(recentScripts(), std::vector<wxString>{before});

    const wxString after = (dir.path / "new.vqs").string();
    std::filesystem::rename(before.ToStdString(), after.ToStdString());
    VqScriptView* opened = frame->OnScriptRename(before, after);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->filePath, after);
    EXPECT_EQ(captions(), std::vector<wxString>{"new.vqs"});
    EXPECT_TRUE(recentScripts().empty());
    EXPECT_EQ(breakpoints(after), (std::vector<std::pair<int, bool>>{{1, true}}));
    // Marker shown in the page that opened under the new name.
    EXPECT_NE(opened->MarkerGet(1) & (1 << VqScriptView::mkBreakpoint), 0);
}

// A text change during an analysis: the running job is cancelled first, so the provider, whose
// text the job's stream reads, takes the new text instead of refusing it.
TEST_F(ScriptDocumentsTest, SynchronizingTheSourceProviderCancelsARunningAnalysisFirst)
{
    TraceLog trace;
    analyseThread.init();
    std::wstring text;
    for (int i = 0; i < 200000; ++i)
        text += L"var v" + std::to_wstring(i % 97) + L" = v" + std::to_wstring(i % 89) + L" + 1;\n";
    const wxString path = (dir.path / "long.vqs").string();
    vqsSourceProvider.overrideFileContent(path.ToStdWstring(), text);
    ASSERT_TRUE(analyseThread.start(path.wc_str(), 0));
    ASSERT_TRUE(runEventsUntil([&] { return trace.has("AnalyseThread: starting analysis"); }));
    DialogAnswers none;
    EXPECT_TRUE(frame->synchronizeSourceProvider(path, "var short;\n"));
    EXPECT_EQ(held(path), L"var short;\n");
    EXPECT_TRUE(trace.has("Analysis terminated."));
    analyseThread.shutdown();
    vqsSourceProvider.discardFileContent(path.ToStdWstring());
}

// A save that fails for root too: the script's folder became a regular file.
TEST_F(ScriptDocumentsTest, SaveAllStopsAtTheFirstFailure)
{
    const wxString first = writeFile("sub/a.vqs", "var a;\n");
    const wxString second = writeFile("b.vqs", "var b;\n");
    VqScriptView* a = open(first);
    VqScriptView* b = open(second);
    a->AppendText("x");
    b->AppendText("y");
    std::filesystem::remove_all(dir.path / "sub");
    writeFile("sub", "");
    DialogAnswers answers({{wxID_OK, ""}});
    EXPECT_FALSE(frame->saveAll());
    EXPECT_EQ(answers.shown, std::vector<wxString>{"Can't save file '" + first + "'\n\nNot a directory"});
    EXPECT_EQ(answers.captions, std::vector<wxString>{"Vanquil"});
    EXPECT_EQ(fileBytes(second), "var b;\n");
    EXPECT_TRUE(a->GetModify());
    EXPECT_TRUE(b->GetModify());
    EXPECT_EQ(caption(a), "a.vqs*");
}

TEST_F(ScriptDocumentsTest, SaveAllSavesModifiedAndNeverSavedScriptsInPageOrder)
{
    const wxString saved = writeFile("a.vqs", "var a;\n");
    const wxString untouched = writeFile("u.vqs", "var u;\n");
    open(saved)->AppendText("x");
    open(untouched);
    frame->openNewScriptView()->SetText("var n;\n");
    const wxString named = (dir.path / "n.vqs").string();
    DialogAnswers answers({{wxID_OK, named}});
    EXPECT_TRUE(frame->saveAll());
    EXPECT_EQ(answers.shown, std::vector<wxString>{"Save As...|new0001.vqs"});
    EXPECT_EQ(fileBytes(saved), "var a;\nx");
    EXPECT_EQ(fileBytes(named), "var n;\n");
    EXPECT_EQ(captions(), (std::vector<wxString>{"a.vqs", "u.vqs", "n.vqs"}));
}

TEST_F(ScriptDocumentsTest, CloseAllCancelledAtTheMiddleOfThreeScriptsKeepsTheFirstTwo)
{
    const wxString paths[] = {writeFile("a.vqs", "a"), writeFile("b.vqs", "b"), writeFile("c.vqs", "c")};
    for (const wxString& path : paths)
        open(path)->AppendText("+");
    DialogAnswers answers({{wxID_NO, ""}, {wxID_CANCEL, ""}});
    EXPECT_FALSE(frame->closeAll(false));
    EXPECT_EQ(answers.shown,
              (std::vector<wxString>{"Save changes to '" + paths[2] + "'?", "Save changes to '" + paths[1] + "'?"}));
    EXPECT_EQ(captions(), (std::vector<wxString>{"a.vqs*", "b.vqs*"}));
    EXPECT_EQ(fileBytes(paths[2]), "c");
    EXPECT_EQ(recentScripts(), std::vector<wxString>{paths[2]});
}

TEST_F(ScriptDocumentsTest, AnEditQueuedByAPageClosedSinceIsDropped)
{
    const wxString path = writeFile("gone.vqs", "var a;\n");
    VqScriptView* view = open(path);
    ASSERT_TRUE(frame->synchronizeSourceProvider(path, "var a;\n"));
    view->AppendText("var b;\n");
    {
        DialogAnswers answers({{wxID_NO, ""}});
        ASSERT_TRUE(frame->close(view, true));
    }
    runPendingEvents();
    EXPECT_EQ(held(path), L"var a;\n");
    vqsSourceProvider.discardFileContent(path.ToStdWstring());
}

TEST_F(ScriptDocumentsTest, CloseAllTakesTheResultsPageAndOtherPagesToo)
{
    open(writeFile("a.vqs", "a"));
    frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), "Start Page", true);
    EXPECT_TRUE(frame->closeAll(false));
    EXPECT_EQ(pageCount(), 0u);
}

// The close question and its three answers, by the Close command and by the tab's close button.
TEST_F(ScriptDocumentsTest, TheCloseQuestionSavesLosesOrKeepsTheChanges)
{
    struct Case {
        int answer;
        bool byTab;
        bool closed;
        std::string onDisk;
    };
    const Case cases[] = {
        {wxID_YES, false, true, "old+"}, {wxID_NO, false, true, "old"}, {wxID_CANCEL, false, false, "old"},
        {wxID_NO, true, true, "old"},    {wxID_CANCEL, true, false, "old"},
    };
    for (const Case& c : cases) {
        const wxString path = writeFile("q.vqs", "old");
        VqScriptView* view = open(path);
        view->AppendText("+");
        DialogAnswers answers({{c.answer, ""}});
        if (c.byTab) {
            wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, ID_SCRIPT_NOTEBOOK);
            close.SetEventObject(frame->scriptNotebook);
            close.SetSelection(frame->scriptNotebook->GetPageIndex(view));
            frame->GetEventHandler()->ProcessEvent(close);
            // The notebook deletes an allowed page itself.
            if (close.IsAllowed())
                frame->scriptNotebook->DeletePage(static_cast<size_t>(close.GetSelection()));
        } else {
            command(wxID_CLOSE);
        }
        EXPECT_EQ(answers.shown, std::vector<wxString>{"Save changes to '" + path + "'?"}) << c.answer;
        EXPECT_EQ(answers.captions, std::vector<wxString>{"Vanquil"});
        EXPECT_EQ(pageCount(), c.closed ? 0u : 1u) << c.answer << " " << c.byTab;
        EXPECT_EQ(fileBytes(path), c.onDisk) << c.answer << " " << c.byTab;
        if (!c.closed) {
            EXPECT_EQ(caption(view), "q.vqs*");
            view->SetSavePoint();
            ASSERT_TRUE(frame->close(view, true));
        }
    }
}

TEST_F(ScriptDocumentsTest, ClosingPutsTheScriptFirstInAFullRecentListThatStaysAtEight)
{
    for (int i = 0; i < 10; ++i)
        addToRecentList(frame->recentScripts, (dir.path / ("old" + std::to_string(i) + ".vqs")).string());
    ASSERT_EQ(frame->recentScripts.GetCount(), 8u);
    const wxString path = writeFile("closed.vqs", "var a;\n");
    VqScriptView* view = open(path);
    view->AppendText("x");
    DialogAnswers answers({{wxID_NO, ""}});
    command(wxID_CLOSE);
    EXPECT_EQ(fileBytes(path), "var a;\n");
    ASSERT_EQ(frame->recentScripts.GetCount(), 8u);
    EXPECT_EQ(frame->recentScripts.GetHistoryFile(0), path);
    // The menu follows the list, without the passing empty entry.
    ASSERT_EQ(frame->recentScriptsMenu->GetMenuItemCount(), 8u);
    EXPECT_TRUE(frame->recentScriptsMenu->FindItemByPosition(0)->GetItemLabelText().EndsWith("closed.vqs"));
}

TEST_F(ScriptDocumentsTest, ANeverSavedOrDeletedScriptDoesNotEnterTheRecentList)
{
    frame->openNewScriptView();
    const wxString gone = writeFile("gone.vqs", "a");
    open(gone);
    std::filesystem::remove(gone.ToStdString());
    EXPECT_TRUE(frame->closeAll(false));
    EXPECT_TRUE(recentScripts().empty());
}

// A history loaded from the preferences may hold nine scripts: the ninth opens like the others.
TEST_F(ScriptDocumentsTest, EveryEntryOfALoadedHistoryOfNineOpens)
{
    closeFrame();
    std::string history = "[ScriptsMRU]\n";
    std::vector<wxString> paths;
    for (int i = 1; i <= 9; ++i) {
        paths.push_back(writeFile("s" + std::to_string(i) + ".vqs", "var s" + std::to_string(i) + ";"));
        history += "file" + std::to_string(i) + "=" + paths.back().ToStdString() + "\n";
    }
    writePreferences(history);
    openFrame();
    ASSERT_EQ(frame->recentScripts.GetCount(), 9u);
    command(ID_MRU_SCRIPT_FIRST + 8);
    command(ID_MRU_SCRIPT_FIRST);
    ASSERT_EQ(pageCount(), 2u);
    EXPECT_EQ(captions(), (std::vector<wxString>{"s9.vqs", "s1.vqs"}));
}

TEST_F(ScriptDocumentsTest, TheSamePathSelectsItsPageAndAnotherLetterCaseIsAnotherFile)
{
    const wxString lower = writeFile("a.vqs", "lower");
    const wxString upper = writeFile("A.vqs", "upper");
    VqScriptView* view = open(lower);
    open(writeFile("other.vqs", ""));
    EXPECT_EQ(open((dir.path / "sub" / ".." / "a.vqs").string()), view);
    EXPECT_EQ(frame->scriptNotebook->GetSelection(), 0);
    VqScriptView* second = open(upper);
    EXPECT_NE(second, view);
    EXPECT_EQ(second->GetText(), "upper");
    EXPECT_EQ(pageCount(), 3u);
    EXPECT_EQ(frame->findScriptPage(lower), view);
    EXPECT_EQ(frame->findScriptPage(upper), second);
}

TEST_F(ScriptDocumentsTest, OpenFileTakesAProjectInAnyCaseAsAProjectAndAnythingElseAsAScript)
{
    const wxString project = writeFile("p.VQP", "<Project App=\"Vanquil\" Version=\"1.0\"><Scripts/></Project>");
    frame->openFile(project);
    EXPECT_EQ(pageCount(), 0u);
    ASSERT_NE(frame->project, nullptr);
    EXPECT_EQ(frame->project->name, "p");
    const wxString text = writeFile("notes.txt", "plain text");
    frame->openFile(text);
    ASSERT_EQ(pageCount(), 1u);
    VqScriptView* view = frame->getCurrentScriptView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetText(), "plain text");
    EXPECT_EQ(caption(view), "notes.txt");
}

// Regression for the kinds that are not regular files: opening a FIFO waited for a writer that
// never came, and a device read as an empty script.
TEST_F(ScriptDocumentsTest, AFileThatCannotBeReadShowsWhyAndOpensNoPage)
{
    writeFile("latin1.vqs", "caf\xe9");
    ASSERT_EQ(mkfifo((dir.path / "fifo.vqs").c_str(), 0600), 0);
    const UnixSocket socket(dir.path / "socket.vqs");
    const std::string notRegular = "The file is not a regular file.";
    struct Case {
        wxString path;
        std::string reason;
    };
    const Case cases[] = {
        {(dir.path / "missing.vqs").string(), "No such file or directory"},
        {(dir.path / "latin1.vqs").string(), "The file is not UTF-8 text."},
        {(dir.path / "fifo.vqs").string(), notRegular},
        // The system itself refuses to open a socket.
        {(dir.path / "socket.vqs").string(), "No such device or address"},
        {"/dev/null", notRegular},
        {dir.path.string(), notRegular},
    };
    for (const Case& c : cases) {
        const wxString& path = c.path;
        {
            DialogAnswers answers({{wxID_OK, ""}});
            EXPECT_EQ(frame->openScriptView(path, true), nullptr);
            ASSERT_EQ(answers.shown.size(), 1u) << path;
            EXPECT_EQ(answers.shown[0].utf8_string(), "Can't open file '" + path.utf8_string() + "'\n\n" + c.reason);
        }
        DialogAnswers quiet;
        EXPECT_EQ(frame->openScriptView(path, false), nullptr);
        EXPECT_EQ(pageCount(), 0u);
    }
}

// Regression: a script the engine refuses for its size opened all the same, holding the window for
// seconds, and its page's text then ran.
TEST_F(ScriptDocumentsTest, AScriptOpensUpToTheBoundTheEngineReadsAndPastItNotWithTheEnginesReason)
{
    using Omrel::VQS::vqsSourceProvider;
    const struct {
        const char* name;
        size_t bytes;
    } cases[] = {{"atTheBound.vqs", Omrel::VQS::maxScriptFileBytes},
                 {"pastTheBound.vqs", Omrel::VQS::maxScriptFileBytes + 1}};
    for (const auto& c : cases) {
        const wxString path = writeFile(c.name, scriptOfBytes(c.bytes));
        std::string engineRefusal;
        try {
            vqsSourceProvider.getFileContent(path.ToStdWstring(), true);
            ASSERT_TRUE(vqsSourceProvider.discardFileContent(path.ToStdWstring()));
        } catch (const Omrel::VQS::VqsException& error) {
            engineRefusal = wxString(error.message).utf8_string();
        }
        const bool refused = !engineRefusal.empty();
        EXPECT_EQ(refused, c.bytes > Omrel::VQS::maxScriptFileBytes) << c.name;
        using Answers = std::deque<DialogAnswers::Answer>;
        DialogAnswers answers(refused ? Answers{{wxID_OK}} : Answers{});
        VqScriptView* view = frame->openScriptView(path, true);
        EXPECT_EQ(view == nullptr, refused) << c.name;
        if (refused) {
            ASSERT_EQ(answers.shown.size(), 1u);
            const std::string prefix = "Cannot read file " + path.utf8_string() + ": ";
            ASSERT_EQ(engineRefusal.rfind(prefix, 0), 0u) << engineRefusal;
            // The engine's reason ends its error's text; the box makes it a sentence.
            EXPECT_EQ(answers.shown[0].utf8_string(),
                      "Can't open file '" + path.utf8_string() + "'\n\n" + engineRefusal.substr(prefix.size()) + ".");
            EXPECT_EQ(pageCount(), 1u);
        } else {
            EXPECT_EQ(view->GetLength(), static_cast<int>(c.bytes));
        }
    }
}

// Lines are 0-based and columns 1-based; a line outside the text leaves the caret.
TEST_F(ScriptDocumentsTest, ViewScriptPutsTheCaretAtTheLineAndColumn)
{
    const wxString path = writeFile("lines.vqs", "first\nsecond line\nthird\n");
    struct Case {
        int line;
        int column;
        int caret;  // byte position expected
    };
    const int secondLine = 6;
    const Case cases[] = {
        {1, -1, secondLine},      {1, 0, secondLine},       {1, 1, secondLine},      {1, 4, secondLine + 3},
        {1, 12, secondLine + 11}, {1, 13, secondLine},      {0, 3, 2},               {3, 1, 24},
        {4, 1, -1},               {-1, 3, -1},              {99, 1, -1},
    };
    for (const Case& c : cases) {
        frame->viewScript(path, 2, 3, false);
        VqScriptView* view = frame->getCurrentScriptView();
        ASSERT_NE(view, nullptr);
        const int before = view->GetCurrentPos();
        frame->viewScript(path, c.line, c.column, false);
        EXPECT_EQ(view->GetCurrentPos(), c.caret < 0 ? before : c.caret) << c.line << ", " << c.column;
    }
    EXPECT_EQ(pageCount(), 1u);
}

TEST_F(ScriptDocumentsTest, ReloadReplacesTheEditorsTextWithoutAskingWhetherModifiedOrNot)
{
    const wxString path = writeFile("r.vqs", "old text");
    for (const bool modified : {false, true}) {
        VqScriptView* view = open(path);
        if (modified)
            view->AppendText(" edited");
        writeFile("r.vqs", modified ? "newer text" : "new text");
        DialogAnswers none;
        frame->viewScript(path, 0, -1, true);
        EXPECT_EQ(view->GetText(), modified ? "newer text" : "new text");
        EXPECT_FALSE(view->GetModify());
        EXPECT_EQ(held(path), modified ? L"newer text" : L"new text");
        EXPECT_EQ(pageCount(), 1u);
    }
    vqsSourceProvider.discardFileContent(path.ToStdWstring());
}

TEST_F(ScriptDocumentsTest, TheStatusBarShowsLineColumnAndInsertModeOfTheCurrentEditor)
{
    VqScriptView* view = open(writeFile("s.vqs", "one\ntwo three\n"));
    view->GotoPos(view->PositionFromLine(1) + 4);
    VqMainView::OnScriptViewUpdateInfo(frame);
    runPendingEvents();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Ln 2");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), "Col 5");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(4), "INS");
    view->SetOvertype(true);
    VqMainView::OnScriptViewUpdateInfo(frame);
    runPendingEvents();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(4), "OVR");
    EXPECT_TRUE(VqMainView::overtypeMode);
    view->SetOvertype(false);

    // Another kind of page leaves the fields empty.
    frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), "Execution Results", true);
    VqMainView::OnScriptViewUpdateInfo(frame);
    runPendingEvents();
    for (int field : {2, 3, 4})
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(field), "") << field;
    VqMainView::overtypeMode = false;
}

TEST_F(ScriptDocumentsTest, TheStatusBarEmptiesWhenTheLastPageCloses)
{
    for (const bool byTab : {false, true}) {
        VqScriptView* view = open(writeFile("s.vqs", "one\ntwo\nthree\nfour\n"));
        view->GotoLine(3);
        VqMainView::OnScriptViewUpdateInfo(frame);
        runPendingEvents();
        ASSERT_EQ(frame->GetStatusBar()->GetStatusText(2), "Ln 4") << byTab;
        if (byTab) {
            wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, ID_SCRIPT_NOTEBOOK);
            close.SetEventObject(frame->scriptNotebook);
            close.SetSelection(0);
            frame->GetEventHandler()->ProcessEvent(close);
            ASSERT_TRUE(close.IsAllowed());
            frame->scriptNotebook->DeletePage(0);
        } else {
            command(wxID_CLOSE);
        }
        runPendingEvents();
        ASSERT_EQ(pageCount(), 0u) << byTab;
        for (int field : {2, 3, 4})
            EXPECT_EQ(frame->GetStatusBar()->GetStatusText(field), "") << field << " " << byTab;
    }
    saveScreenshot(frame, "ScriptDocumentsTest.TheStatusBarEmptiesWhenTheLastPageCloses");
}

TEST_F(ScriptDocumentsTest, SaveAndCloseAreEnabledByTheCurrentPage)
{
    const auto enabled = [&](int id) {
        wxUpdateUIEvent update(id);
        frame->GetEventHandler()->ProcessEvent(update);
        return update.GetEnabled();
    };
    struct Case {
        std::string page;
        bool save;
        bool saveAsAndClose;
    };
    const Case cases[] = {
        {"none", false, false},
        {"new", true, true},
        {"saved", false, true},
        {"modified", true, true},
        {"other", false, false},
    };
    const wxString path = writeFile("e.vqs", "e");
    for (const Case& c : cases) {
        if (c.page == "new")
            frame->openNewScriptView();
        else if (c.page == "saved")
            open(path);
        else if (c.page == "modified")
            frame->getCurrentScriptView()->AppendText("x");
        else if (c.page == "other")
            frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), "Execution Results", true);
        EXPECT_EQ(enabled(wxID_SAVE), c.save) << c.page;
        EXPECT_EQ(enabled(wxID_SAVEAS), c.saveAsAndClose) << c.page;
        EXPECT_EQ(enabled(wxID_CLOSE), c.saveAsAndClose) << c.page;
    }
}

TEST_F(ScriptDocumentsTest, TheBreakpointsPageFollowsTheManagerAndShowsTheScriptOfARow)
{
    ASSERT_NE(frame->breakpointView, nullptr);
    VqBreakpointListView* list = frame->breakpointView->listView;
    const wxString path = writeFile("bp.vqs", "var a;\nvar b;\nvar c;\n");
    ASSERT_TRUE(frame->breakpointManager.addBp(path, 2));
    VqMainView::breakpointChanged(nullptr, path);
    ASSERT_TRUE(runEventsUntil([&] { return list->GetItemCount() == 1; }));

    // The row's navigation opens the script at the breakpoint's line.
    list->viewScriptCallBack(list->viewScriptUserData, path, 2, false);
    VqScriptView* view = frame->getCurrentScriptView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->filePath, path);
    EXPECT_EQ(view->GetCurrentLine(), 2);

    // Closed, the page is forgotten; View > Breakpoints makes a new one over the same breakpoints.
    const int index = frame->dockNotebook->GetPageIndex(frame->breakpointView);
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, ID_DOCK_NOTEBOOK);
    close.SetEventObject(frame->dockNotebook);
    close.SetSelection(index);
    frame->GetEventHandler()->ProcessEvent(close);
    frame->dockNotebook->DeletePage(static_cast<size_t>(index));
    EXPECT_EQ(frame->breakpointView, nullptr);
    command(ID_VIEW_BREAKPOINTS);
    ASSERT_NE(frame->breakpointView, nullptr);
    EXPECT_EQ(frame->breakpointView->listView->GetItemCount(), 1);
    command(ID_VIEW_BREAKPOINTS);
    EXPECT_EQ(frame->dockNotebook->GetPageCount(), 2u);
}

TEST_F(ScriptDocumentsTest, WithoutItsVisibleKeyTheFrameHasNoBreakpointsPage)
{
    closeFrame();
    writePreferences("[Desktop/Breakpoints]\nVisible=0\n");
    openFrame();
    EXPECT_EQ(frame->breakpointView, nullptr);
    for (size_t i = 0; i < frame->dockNotebook->GetPageCount(); ++i)
        EXPECT_NE(frame->dockNotebook->GetPageText(i), "Breakpoints");
}

// Changed preferences reach every editor page, not only the selected one.
TEST_F(ScriptDocumentsTest, PreferencesConfirmedReachEveryEditor)
{
    VqScriptView* first = open(writeFile("a.vqs", "\tvar a;\n"));
    VqScriptView* second = open(writeFile("b.vqs", "\tvar b;\n"));
    ModalAnswer<VqOptionsDlg> answer([](VqOptionsDlg& d) {
        d.tabSizeSpin->SetValue(7);
        d.EndModal(wxID_OK);
    });
    command(wxID_PREFERENCES);
    EXPECT_EQ(first->GetTabWidth(), 7);
    EXPECT_EQ(second->GetTabWidth(), 7);
    EXPECT_FALSE(first->GetReadOnly());
}

// With syntax checking on, the page that becomes current is analysed and shows its errors.
TEST_F(ScriptDocumentsTest, ThePageThatBecomesCurrentIsAnalysed)
{
    analyseThread.init();
    editPrefs.autoCheckSyntax = true;
    const wxString broken = writeFile("broken.vqs", "var a = ;\n");
    const wxString fine = writeFile("fine.vqs", "var b = 1;\n");
    const auto marked = [](VqScriptView* page) { return page->MarkerNext(0, 1 << VqScriptView::mkSyntaxError) == 0; };
    VqScriptView* view = open(broken);
    ASSERT_TRUE(runEventsUntil([&] { return marked(view); }));
    open(fine);
    ASSERT_TRUE(runEventsUntil([&] { return !analyseThread.isBusy(); }));
    runPendingEvents();
    view->MarkerDeleteAll(VqScriptView::mkSyntaxError);
    frame->scriptNotebook->SetSelection(0);
    EXPECT_TRUE(runEventsUntil([&] { return marked(view); }));
    analyseThread.shutdown();
    for (const wxString& path : {broken, fine})
        vqsSourceProvider.discardFileContent(path.ToStdWstring());
}

// An editor that loads a file of another folder watches that folder from then on.
TEST_F(ScriptDocumentsTest, LoadingAnotherFileIntoAnEditorMovesItsFolderWatch)
{
    // The watch works through a running loop, as the program's main loop is.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    std::vector<wxString> changed;
    frame->Bind(VQ_FILECHANGE_NOTIFY, [&](wxThreadEvent& event) { changed.push_back(event.GetString()); });
    VqScriptView* view = open(writeFile("first/a.vqs", "var a;\n"));
    const wxString moved = writeFile("second/b.vqs", "var b;\n");
    ASSERT_EQ(frame->loadScript(view, moved, true), view);
    EXPECT_EQ(view->filePath, moved);
    writeFile("second/c.vqs", "var c;\n");
    ASSERT_TRUE(runEventsUntil([&] { return !changed.empty(); }));
    EXPECT_EQ(changed.front(), (dir.path / "second").string());
}

} // namespace
