// Files changed outside the IDE: the watcher's folder reports turn into reload questions for the open
// scripts of that folder and for the project file; the answers act on one script or on all of them.
#include "gui/run_fixture.h"
#include "gui/script_documents_fixture.h"
#include "ide/vqmiscdlg.h"
#include "support/touch_file.h"
#include "vqs/vqssourceprovider.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"

#include <wx/evtloop.h>

#include <unistd.h>

namespace {

using Omrel::VQS::vqsSourceProvider;

// The question's buttons, by index.
enum { answerYes, answerYesAll, answerNo, answerNoAll };

// As the folder watcher reports a changed folder.
void reportChange(VqMainView* frame, const std::filesystem::path& folder)
{
    // QueueEvent takes ownership of the event, so it has to come from the heap and must not be
    // deleted here. Nothing is handled until pending events are run.
    auto* notice = new wxThreadEvent(VQ_FILECHANGE_NOTIFY, -1);
    notice->SetString(folder.string());
    frame->GetEventHandler()->QueueEvent(notice);
}

// Returns after the report has been handled, questions included. Prepared answers must therefore
// be in place before the call.
void handleChange(VqMainView* frame, const std::filesystem::path& folder)
{
    reportChange(frame, folder);
    runPendingEvents();
}

// The question about a script as the answers record it, with its default button.
wxString reloadQuestion(const wxString& path, bool modified)
{
    // The part after the bar is the default button. With unsaved text it is No, so that a careless
    // Return cannot discard the user's changes; otherwise it is Yes. The two wordings differ in
    // more than their ending and are compared literally.
    if (modified)
        return "File '" + path + "' has been modified outside of the editor.\nDo You want to reload it and lose the "
               "changes made in Vanquil?|&No";
    return "File '" + path + "' has been modified outside of the Vanquil.\nDo You want to reload it?|&Yes";
}

// Adds a shorthand that reports a folder to the fixture's own frame and runs the handling to its
// end.
class FileChangeTest : public ScriptDocumentsTest {
protected:
    void handle(const std::filesystem::path& folder) { handleChange(frame, folder); }
};

// One row of the reload table. Both bool vectors have three entries, index 0 standing for a, 1 for
// b and 2 for c. The answers are used up in the order of the questions, so there are as many of
// them as entries in askedAbout.
struct ReloadCase {
    const char* name;
    std::vector<bool> modified;  // the editors of a, b and c hold unsaved text
    std::deque<DialogAnswers::Answer> answers;
    std::vector<size_t> askedAbout;  // the scripts asked about, in order
    std::vector<bool> reloaded;
};

// All three scripts are opened, some get unsaved text, then all are overwritten on disk and one
// report is handled. The recorded questions show who was asked and in which order; the editor text
// shows who was reloaded.
TEST_F(FileChangeTest, AnswersToTheReloadQuestionActOnOneScriptOrOnAll)
{
    const ReloadCase cases[] = {
        {"Yes All over unmodified scripts reloads them after one question",
         {false, false, false}, {{answerYesAll}}, {0}, {true, true, true}},
        {"a modified script is still asked after Yes All, Return answering No",
         {false, true, false}, {{answerYesAll}, {answerNo}}, {0, 1}, {true, false, true}},
        {"No All leaves the others unasked and unreloaded",
         {false, false, true}, {{answerNoAll}}, {0}, {false, false, false}},
        {"Yes reloads a modified script, No keeps an unmodified one",
         {true, false, false}, {{answerYes}, {answerNo}, {answerYes}}, {0, 1, 2}, {true, false, true}},
    };
    const std::string names[] = {"a.vqs", "b.vqs", "c.vqs"};
    int folderCount = 0;
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so its report cannot touch scripts of another case.
        const std::string folderName = "case" + std::to_string(++folderCount);
        const std::filesystem::path folder = dir.path / folderName;
        std::vector<VqScriptView*> views;
        std::vector<wxString> paths;
        for (size_t i = 0; i < 3; ++i) {
            paths.push_back(writeFile(folderName + "/" + names[i], "var x" + std::to_string(i) + ";\n"));
            views.push_back(open(paths[i]));
            // Typed before the outside write, so the page holds unsaved text by the time the
            // change is reported.
            if (c.modified[i])
                views[i]->InsertText(0, "// mine\n");
        }
        // All files are rewritten before the single report, because an answer for all is tested
        // across one handling. The new text is longer too, so the size changes along with the
        // time.
        for (size_t i = 0; i < 3; ++i)
            writeFile(folderName + "/" + names[i], "var x" + std::to_string(i) + " = 'outside';\n");
        {
            DialogAnswers answers(c.answers);
            handle(folder);
            std::vector<wxString> expected;
            for (size_t i : c.askedAbout)
                expected.push_back(reloadQuestion(paths[i], c.modified[i]));
            // Comparing the whole list also catches a question too many, such as one about c after
            // Yes All.
            EXPECT_EQ(answers.shown, expected);
        }
        for (size_t i = 0; i < 3; ++i) {
            // In the second case b is modified and not reloaded, so it must still read "//
            // mine\nvar x1;\n" with the caption "b.vqs*". Script a was reloaded and reads "var x0
            // = 'outside';\n" with no star.
            const std::string original = (c.modified[i] ? "// mine\n" : "") + ("var x" + std::to_string(i) + ";\n");
            const std::string outside = "var x" + std::to_string(i) + " = 'outside';\n";
            EXPECT_EQ(views[i]->GetText(), c.reloaded[i] ? outside : original) << names[i];
            EXPECT_EQ(caption(views[i]), names[i] + (c.modified[i] && !c.reloaded[i] ? "*" : "")) << names[i];
        }
        // Every answer recorded the change: it is not asked about again.
        handle(folder);
        for (VqScriptView* view : views) {
            // Marks the text as saved, so that closing the page has no unsaved changes to ask
            // about.
            view->SetSavePoint();
            ASSERT_TRUE(frame->close(view, true));
        }
    }
}

// No All settles a and b with one question about a. When b changes once more, the remembered
// answer must be gone and b is asked about. Script a stays silent then, because its change was
// already noted.
TEST_F(FileChangeTest, AnAnswerForAllHoldsForOneReportOnly)
{
    const wxString a = writeFile("s/a.vqs", "var a;\n");
    const wxString b = writeFile("s/b.vqs", "var b;\n");
    open(a);
    VqScriptView* second = open(b);
    writeFile("s/a.vqs", "var a = 1;\n");
    writeFile("s/b.vqs", "var b = 1;\n");
    {
        DialogAnswers answers({{answerNoAll, ""}});
        handle(dir.path / "s");
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(a, false)});
    }
    // A second write is needed: the first change of b counts as dealt with although no question
    // named it.
    writeFile("s/b.vqs", "var b = 22;\n");
    {
        DialogAnswers answers({{answerYes, ""}});
        handle(dir.path / "s");
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(b, false)});
    }
    EXPECT_EQ(second->GetText(), "var b = 22;\n");
}

// The question's modal loop lets further reports in: they wait for the handling that asks.
TEST_F(FileChangeTest, AFolderReportedWhileAQuestionIsOpenIsHandledOnceAfterItWithTheSameAnswers)
{
    const wxString a = writeFile("s/a.vqs", "var a;\n");
    const wxString b = writeFile("t/b.vqs", "var b;\n");
    const wxString c = writeFile("t/c.vqs", "var c;\n");
    VqScriptView* first = open(a);
    VqScriptView* second = open(b);
    VqScriptView* third = open(c);
    for (const char* name : {"s/a.vqs", "t/b.vqs", "t/c.vqs"})
        writeFile(name, "var changed = true;\n");
    // Filled in by the callback while the question is open and checked after the handling has
    // finished.
    size_t queued = 0;
    wxString secondWhileAsked;
    // Runs while the question about a is unanswered. It reports folder t twice and lets both
    // events through, as the dialog's own loop would.
    const auto reportWhileAsked = [&] {
        reportChange(frame, dir.path / "t");
        reportChange(frame, dir.path / "t");
        runPendingEvents();
        // Both reports name the same folder, so one entry is expected in the queue, not two.
        queued = frame->pendingFileChanges.size();
        // Must still be the old text: the nested report may be queued but must not reload anything
        // under an open question.
        secondWhileAsked = second->GetText();
    };
    {
        // A single answer is prepared for two folders. Yes All, given for s, has to cover b and c
        // in t as well, because t is handled in the same run.
        DialogAnswers answers({{answerYesAll, wxString(), reportWhileAsked}});
        handle(dir.path / "s");
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(a, false)});
    }
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(secondWhileAsked, "var b;\n");
    for (VqScriptView* view : {first, second, third})
        EXPECT_EQ(view->GetText(), "var changed = true;\n");
    // The flag and the queue have to be back in their idle state, or a later report would be
    // queued with nobody left to handle it.
    EXPECT_FALSE(frame->handlingFileChanges);
    EXPECT_TRUE(frame->pendingFileChanges.empty());
}

// Script a has changed on disk, but the report names another folder, so the page must stay as it
// is. The second report then still asks, which shows that the first one did not quietly note the
// change.
TEST_F(FileChangeTest, AChangeInAFolderWithoutOpenDocumentsAsksNothing)
{
    const wxString a = writeFile("s/a.vqs", "var a;\n");
    VqScriptView* view = open(a);
    writeFile("t/x.vqs", "var x;\n");
    writeFile("s/a.vqs", "var a = 1;\n");
    handle(dir.path / "t");
    EXPECT_EQ(view->GetText(), "var a;\n");
    DialogAnswers answers({{answerNo, ""}});
    handle(dir.path / "s");
    EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(a, false)});
}

TEST_F(FileChangeTest, AReloadThatFailsSaysWhyKeepsTheTextAndTheNextReportAsksAgain)
{
    const wxString a = writeFile("s/a.vqs", "var a = 1;\n");
    VqScriptView* view = open(a);
    // The bytes FF and FE occur in no valid UTF-8 text, so reading this file as UTF-8 has to fail.
    writeFile("s/a.vqs", "var a = \"\xff\xfe\";\n");
    {
        // Two dialogs are expected: the question, answered with a button index, and then the error
        // message, answered with OK.
        DialogAnswers answers({{answerYes, ""}, {wxID_OK, ""}});
        handle(dir.path / "s");
        EXPECT_EQ(answers.shown, (std::vector<wxString>{reloadQuestion(a, false),
                                                        "Can't open file '" + a + "'\n\nThe file is not UTF-8 text."}));
    }
    EXPECT_EQ(view->GetText(), "var a = 1;\n");
    // A failed reload must not mark the page as changed either.
    EXPECT_FALSE(view->GetModify());
    {
        // The failure did not record the change, so the same file state is asked about again.
        // Answering No does record it, and the last report below stays silent.
        DialogAnswers answers({{answerNo, ""}});
        handle(dir.path / "s");
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(a, false)});
    }
    handle(dir.path / "s");
}

// The reply is a standard dialog id here, not a button index as for scripts. The ending is the
// part of the question that depends on unsaved changes.
struct ProjectCase {
    const char* name;
    bool modified;  // the project has unsaved changes in the IDE
    int reply;
    const char* ending;  // of the question
};

TEST_F(FileChangeTest, AProjectFileChangedOutsideIsReloadedOnYesWithoutAskingToSaveIt)
{
    const ProjectCase cases[] = {
        {"unmodified, Yes", false, wxID_YES, "?"},
        {"modified, Yes", true, wxID_YES, " and lose the changes made in Vanquil?"},
        {"modified, No", true, wxID_NO, " and lose the changes made in Vanquil?"},
    };
    // Walks the first level below the root, in order, without going into groups.
    const auto scriptNames = [](VqProject* project) {
        std::vector<wxString> names;
        for (VqProjectNode node = project->getRootNode().getChild(); !node.isNull(); node = node.getNext())
            names.push_back(node.getFileName().GetFullName());
        return names;
    };
    int folderCount = 0;
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir.path / ("p" + std::to_string(++folderCount));
        std::filesystem::create_directories(folder);
        const wxString path = (folder / "p.vqp").string();
        {
            // Writes a project with one script to disk. The scope drops this object before the
            // frame opens the file.
            VqProject written;
            written.create();
            written.getRootNode().addScript(wxFileName(writeFile(folder.filename().string() + "/first.vqs", "")));
            ASSERT_TRUE(written.save(path));
        }
        ASSERT_TRUE(frame->openProject(path, false, true));
        // Kept to check after a No that the frame still holds the very same project object.
        VqProject* opened = frame->project;
        // The group exists in memory alone. It gives the project unsaved changes that a Yes has to
        // throw away.
        if (c.modified) {
            opened->getRootNode().addGroup("mine");
            ASSERT_TRUE(opened->modifiedFlag);
        }
        {
            // A second project object on the same file plays the outside program: it adds
            // second.vqs and saves, behind the frame's back.
            VqProject outside;
            ASSERT_TRUE(outside.open(path));
            outside.getRootNode().addScript(wxFileName(writeFile(folder.filename().string() + "/second.vqs", "")));
            ASSERT_TRUE(outside.save());
        }
        {
            DialogAnswers answers({{c.reply, ""}});
            handle(folder);
            // One question and nothing else: a prompt to save the modified project would show up
            // here as a second entry.
            EXPECT_EQ(answers.shown, std::vector<wxString>{"Project file '" + path +
                                                           "' has been modified outside of the Vanquil.\nDo You "
                                                           "want to reload it" + c.ending});
        }
        ASSERT_NE(frame->project, nullptr);
        if (c.reply == wxID_YES) {
            // Exactly the two scripts from disk: the group "mine" must be gone after reloading the
            // modified project.
            EXPECT_EQ(scriptNames(frame->project), (std::vector<wxString>{"first.vqs", "second.vqs"}));
            EXPECT_FALSE(frame->project->modifiedFlag);
        } else {
            EXPECT_EQ(frame->project, opened);
            // Just the first node is compared, as the unsaved group is still in the tree next to
            // it.
            EXPECT_EQ(scriptNames(frame->project).front(), "first.vqs");
            EXPECT_TRUE(frame->project->modifiedFlag);
        }
        // The change was taken note of either way.
        handle(folder);
        ASSERT_TRUE(frame->closeProject(true));
    }
}

// The real watcher, through a running loop as the program's main loop is, and the question shown.
TEST_F(FileChangeTest, AnOutsideWriteReachesTheQuestionThroughTheFolderWatcher)
{
    // The activator makes this loop the current one and puts the previous one back when the test
    // ends. It is declared before the script is opened, so the loop is already active by then.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const wxString a = writeFile("w/a.vqs", "var a;\n");
    VqScriptView* view = open(a);
    wxString asked;
    // Answers the real question window instead of recording it through prepared answers, so the
    // displayed label is tested as well.
    ModalAnswer<VqModalDlg> answer([&](VqModalDlg& question) {
        for (wxWindow* child : question.GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                asked = label->GetLabelText();
        saveScreenshot(&question, "file_change_question");
        // The dialog's result is the button's index, so Yes ends it with 0.
        question.EndModal(answerYes);
    });
    writeFile("w/a.vqs", "var a = 'written outside';\n");
    // Waits for the reloaded text, which comes after the question and its answer. The minute is an
    // upper limit, not a delay.
    EXPECT_TRUE(runEventsUntil([&] { return view->GetText() == "var a = 'written outside';\n"; },
                               std::chrono::seconds(60)));
    // However many reports the one write causes, the user may be asked once.
    EXPECT_EQ(answer.calls, 1);
    // The label has no trace of the default button, so that part is added to match the form of
    // reloadQuestion.
    EXPECT_EQ(asked + "|&Yes", reloadQuestion(a, false));
}

// Regression: the folder watcher left out attribute changes, so a touch, which changes only a file's
// times, never asked about the open project or script. A chmod of an open script that changes nothing
// the page records asks nothing; a save that renames a new file over a script asks as a write does.
// Each step changes a folder of its own, so that a late report of one step cannot stand in for the next.
TEST_F(FileChangeTest, ATouchedScriptOrProjectIsAskedAboutThroughTheFolderWatcher)
{
    namespace fs = std::filesystem;
    // As in the test before, the loop has to be active before the project and the scripts are
    // opened.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const fs::path projectFolder = dir.path / "p";
    fs::create_directories(projectFolder);
    const wxString project = (projectFolder / "p.vqp").string();
    {
        VqProject written;
        written.create();
        ASSERT_TRUE(written.save(project));
    }
    // Opening a project closes the pages open before.
    ASSERT_TRUE(frame->openProject(project, false, true));
    const wxString chmodded = writeFile("saved/chmodded.vqs", "var a;\n");
    const wxString renamedOver = writeFile("saved/renamed.vqs", "var b;\n");
    const wxString touched = writeFile("touched/touched.vqs", "var c;\n");
    open(chmodded);
    VqScriptView* second = open(renamedOver);
    VqScriptView* third = open(touched);
    // Waits for the first dialog of any kind. The callers then compare the whole list, so a
    // question about the wrong file fails there.
    const auto asked = [](const DialogAnswers& answers) {
        return runEventsUntil([&] { return !answers.shown.empty(); }, std::chrono::seconds(60));
    };
    {
        DialogAnswers answers({{answerNo, ""}});
        // Sets the permissions the file already has: the attributes are touched, but mode, content
        // and modification time stay the same.
        fs::permissions(chmodded.ToStdString(), fs::status(chmodded.ToStdString()).permissions());
        writeFile("saved/renamed.vqs.new", "var b = 'saved by renaming';\n");
        // The path now leads to a different file, and the script itself was never written to. The
        // chmod comes first, so a wrong question about it would be the first one recorded.
        fs::rename(dir.path / "saved" / "renamed.vqs.new", renamedOver.ToStdString());
        EXPECT_TRUE(asked(answers));
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(renamedOver, false)});
    }
    // The answer was No, so the page keeps its text although the file on disk differs.
    EXPECT_EQ(second->GetText(), "var b;\n");
    {
        DialogAnswers answers({{answerYes, ""}});
        ASSERT_TRUE(touchFile(touched.ToStdString()));
        EXPECT_TRUE(asked(answers));
        EXPECT_EQ(answers.shown, std::vector<wxString>{reloadQuestion(touched, false)});
    }
    // A touch leaves the content alone, so reloading gives the same text. The question is what
    // proves the touch was noticed.
    EXPECT_EQ(third->GetText(), "var c;\n");
    {
        DialogAnswers answers({{wxID_NO, ""}});
        ASSERT_TRUE(touchFile(project.ToStdString()));
        EXPECT_TRUE(asked(answers));
        EXPECT_EQ(answers.shown, std::vector<wxString>{"Project file '" + project +
                                                       "' has been modified outside of the Vanquil.\nDo You want "
                                                       "to reload it?"});
    }
    ASSERT_TRUE(frame->closeProject(true));
}

// Permission bits bind only an unprivileged user: these run as nobody (vqide_tests.unprivileged).
class FileChangeUnprivileged : public FileChangeTest {
protected:
    void SetUp() override
    {
        // Skips before the base fixture is set up, since GTEST_SKIP returns from this function at
        // once; the test body is then not run.
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not bind root";
        FileChangeTest::SetUp();
    }
};

TEST_F(FileChangeUnprivileged, AWritabilityChangeLocksOrFreesTheEditorWithoutAQuestion)
{
    const wxString a = writeFile("s/a.vqs", "var a;\n");
    VqScriptView* view = open(a);
    // Unsaved text, which has to survive both the locking and the unlocking: a reload would wipe
    // it out.
    view->InsertText(0, "// mine\n");
    // A page counts as locked when its tab shows a bitmap. The index is looked up on each call, so
    // it stays right if pages move.
    const auto locked = [&] {
        return frame->scriptNotebook->GetPageBitmap(static_cast<size_t>(frame->scriptNotebook->GetPageIndex(view)))
            .IsOk();
    };
    namespace fs = std::filesystem;
    // Leaves the owner the right to read and nothing else. Content and modification time do not
    // change, so there is nothing to reload.
    fs::permissions(a.ToStdString(), fs::perms::owner_read);
    handle(dir.path / "s");
    EXPECT_TRUE(view->GetReadOnly());
    EXPECT_TRUE(locked());
    EXPECT_EQ(view->GetText(), "// mine\nvar a;\n");
    saveScreenshot(frame, "file_change_locked");

    // The way back: with the write permission restored, the editor has to become writable again
    // and the tab has to lose its bitmap.
    fs::permissions(a.ToStdString(), fs::perms::owner_read | fs::perms::owner_write);
    handle(dir.path / "s");
    EXPECT_FALSE(view->GetReadOnly());
    EXPECT_FALSE(locked());
    EXPECT_EQ(view->GetText(), "// mine\nvar a;\n");
}

// Regression: a chmod reached the page only with some other change of its folder. The project file
// of that folder, write-protected with it, asks nothing either: only its writability changed.
TEST_F(FileChangeUnprivileged, AChmodLocksAndFreesThePageThroughTheFolderWatcher)
{
    namespace fs = std::filesystem;
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    fs::create_directories(dir.path / "w");
    const wxString project = (dir.path / "w" / "p.vqp").string();
    {
        VqProject written;
        written.create();
        ASSERT_TRUE(written.save(project));
    }
    // Opening a project closes the pages open before.
    ASSERT_TRUE(frame->openProject(project, false, true));
    const wxString a = writeFile("w/a.vqs", "var a;\n");
    VqScriptView* view = open(a);
    // The same test of the tab's bitmap as above, used here as the condition to wait for.
    const auto locked = [&] {
        return frame->scriptNotebook->GetPageBitmap(static_cast<size_t>(frame->scriptNotebook->GetPageIndex(view)))
            .IsOk();
    };
    // Holds no prepared answers, as neither the chmod of the script nor that of the project may
    // bring up a dialog.
    DialogAnswers noQuestion;
    // Both files lie in the same folder, so its reports concern the project as well as the open
    // script.
    for (const wxString& file : {project, a})
        fs::permissions(file.ToStdString(), fs::perms::owner_read);
    EXPECT_TRUE(runEventsUntil(locked, std::chrono::seconds(60)));
    EXPECT_TRUE(view->GetReadOnly());
    saveScreenshot(frame, "file_change_chmod_locked");
    for (const wxString& file : {project, a})
        fs::permissions(file.ToStdString(), fs::perms::owner_read | fs::perms::owner_write);
    // Waits for the opposite state, so the page has to follow the second chmod too and not just
    // the first.
    EXPECT_TRUE(runEventsUntil([&] { return !locked(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(view->GetReadOnly());
    EXPECT_EQ(view->GetText(), "var a;\n");
    ASSERT_TRUE(frame->closeProject(true));
}

// Joins the run fixture with folder reports, for changes that arrive while a script is being
// executed.
class FileChangeRunTest : public RunTest {
protected:
    // Starts a debugging run of the project; whether it stopped at the breakpoint.
    bool breakAt(const wxString& path, int line)
    {
        // The breakpoint and the debug mode have to be set before the run starts, or the script
        // could finish without stopping. The result is false when no stop came, so callers assert
        // it.
        frame->breakpointManager.addBp(path, line);
        runner->debugMode = true;
        runner->run();
        return waitForBreak();
    }
    std::filesystem::path scriptsFolder() const { return projectDir / "scripts"; }
};

// The script is stopped at a breakpoint when its file is replaced. After a Yes the running program
// no longer matches the text, so a notice follows and the run has to end by itself, without a call
// to stopRun.
TEST_F(FileChangeRunTest, TheExecutedScriptReloadedWithOtherTextStopsTheRun)
{
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\nvar c = 3;\n"}});
    const wxString path = scriptPath("a.vqs");
    VqScriptView* view = addEditor(path);
    ASSERT_TRUE(breakAt(path, 1));
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before the change is reported.
    std::ofstream(path.ToStdString()) << "var z = 0;\n";
    {
        DialogAnswers answers({{answerYes, ""}, {wxID_OK, ""}});
        handleChange(frame, scriptsFolder());
        EXPECT_EQ(answers.shown, (std::vector<wxString>{
                                     reloadQuestion(path, false),
                                     "Currently running file content has been changed. Can't continue execution."}));
    }
    // The script's thread ends on its own time, so its end is awaited rather than checked straight
    // after the notice.
    EXPECT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(view->GetText(), "var z = 0;\n");
}

TEST_F(FileChangeRunTest, AReloadWhileAScriptLeftRunningStillReadsTheFileKeepsTheProgramAndTheEngineCopy)
{
    openProject({{"a.vqs", L"var a = 1;\n"}});
    const wxString path = scriptPath("a.vqs");
    VqScriptView* view = addEditor(path);
    const std::wstring script = path.ToStdWstring();
    // Loads the engine's copy while the file still has its first text. The later check compares
    // against this copy.
    vqsSourceProvider.getFileContent(script, true);
    {
        // As a script left running by a stop that timed out holds it.
        Omrel::VQS::VqsLexerPos held;
        // Ties this position to the script, standing in for a program that still uses the copy. It
        // is released at the end of the block.
        held.set(0, script);
        std::ofstream(path.ToStdString()) << "var z = 0;\n";
        DialogAnswers answers({{answerYes, ""}, {wxID_OK, ""}});
        handleChange(frame, scriptsFolder());
        EXPECT_EQ(answers.shown.back(), "Currently running file content has been changed. Can't continue execution.");
        // Editor and engine now differ on purpose: the page shows the new file, while the engine
        // keeps the text that the held position refers to.
        EXPECT_EQ(view->GetText(), "var z = 0;\n");
        EXPECT_EQ(vqsSourceProvider.getFileContent(script, false), L"var a = 1;\n");
    }
    // With the position gone nothing holds the old copy any more, so discarding it has to succeed.
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(script));
}

// Script a is executed and b is merely open, yet both are locked during the run. Reloading b has
// to replace the text of a read-only editor and leave it read-only again.
TEST_F(FileChangeRunTest, AScriptReloadedWhileARunKeepsScriptsLockedStaysLocked)
{
    prefs.markReadOnly = true;
    openProject({{"a.vqs", L"var a = 1;\nvar b = 2;\n"}, {"b.vqs", L"var x = 1;\n"}});
    addEditor(scriptPath("a.vqs"));
    VqScriptView* other = addEditor(scriptPath("b.vqs"));
    ASSERT_TRUE(breakAt(scriptPath("a.vqs"), 1));
    // The lock is awaited before the file is changed, so that the reload really meets a locked
    // page.
    ASSERT_TRUE(runEventsUntil([&] { return other->GetReadOnly(); }));
    std::ofstream(scriptPath("b.vqs").ToStdString()) << "var x = 12345;\n";
    {
        // One answer is enough: b is not the executed script, so no notice about the execution is
        // expected.
        DialogAnswers answers({{answerYes, ""}});
        handleChange(frame, scriptsFolder());
    }
    EXPECT_EQ(other->GetText(), "var x = 12345;\n");
    EXPECT_TRUE(other->GetReadOnly());
    // The run must still be waiting at its breakpoint, untouched by the reload. That is why it has
    // to be stopped explicitly below.
    EXPECT_EQ(runner->getState(), VqRunnerBase::stBreak);
    stopRun();
}

} // namespace
