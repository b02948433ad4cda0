// The end of a project in the IDE: the "Execution Results" page built through a temporary report,
// what the page shows, and where its links lead.
#include "gui/messages_fixture.h"
#include "ide/resultsview.h"
#include "ide/vqconfig.h"
#include "ide/vqnotebook.h"
#include "runner/flexmodule.h"
#include "vqprojectoptions.h"
#include "support/trace_log.h"

#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <optional>

// Gives the temporary report a directory of its own, so that a test can see whether anything was
// left there. TMPDIR belongs to the whole process, so the earlier value is put back after each
// test.
class ResultsTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // The value is copied into a string because the pointer from getenv may not outlive the
        // setenv below.
        if (const char* old = std::getenv("TMPDIR"))
            oldTmpDir = old;
        setenv("TMPDIR", tmpDir.path.c_str(), 1);
        prefs.showResultsOnTestComplete = true;
    }
    void TearDown() override
    {
        // An empty optional means the variable was not set at all, which differs from set but
        // empty, so it is then removed instead of assigned.
        if (oldTmpDir)
            setenv("TMPDIR", oldTmpDir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        MessagesTest::TearDown();
    }

    // Counts by tab title, not through frame->resultsView, so a second page would be noticed even
    // if that pointer named just one. Each match adds 1.
    int resultsPages() const
    {
        int count = 0;
        for (size_t i = 0; i < frame->scriptNotebook->GetPageCount(); ++i)
            count += frame->scriptNotebook->GetPageText(i) == wxS("Execution Results");
        return count;
    }

    bool tmpDirEmpty() const { return std::filesystem::is_empty(tmpDir.path); }

    TempDir tmpDir;
    std::optional<std::string> oldTmpDir;
};

TEST_F(ResultsTest, EndOfProjectShowsOnePageThatTheNextRunReplaces)
{
    openFrame();
    openProject({{"a.vqs", L"trace('traced');"}});
    ASSERT_TRUE(runProject([] { send(umtInfo, "first run"); }));
    ASSERT_NE(frame->resultsView, nullptr);
    // The page loads in its own time, so the text is waited for before it is compared.
    EXPECT_TRUE(pageTextOnceItShows("first run").Contains("traced"));
    EXPECT_EQ(resultsPages(), 1);
    EXPECT_EQ(frame->scriptNotebook->GetPage(frame->scriptNotebook->GetSelection()), frame->resultsView);
    // The report passes through TMPDIR on its way to the page and must be gone once the page is
    // up.
    EXPECT_TRUE(tmpDirEmpty());
    EXPECT_TRUE(yieldUntil([this] { return showsMoreThanOneColour(frame->resultsView); }))
        << "the results page was never drawn";
    saveScreenshot(frame, "ResultsTest.ResultsPage");

    // Kept to show that the second run fills the same page object and does not make another.
    VqResultsView* const page = frame->resultsView;
    // A finished run leaves the runner in another state, so it is set back before the project is
    // run again.
    runner->setState(VqRunnerBase::stProjectSet);
    ASSERT_TRUE(runProject([] { send(umtInfo, "second run"); }));
    const wxString text = pageTextOnceItShows("second run");
    EXPECT_TRUE(text.Contains("second run")) << text;
    EXPECT_FALSE(text.Contains("first run")) << text;
    EXPECT_EQ(frame->resultsView, page);
    EXPECT_EQ(resultsPages(), 1);
    EXPECT_TRUE(tmpDirEmpty());
}

TEST_F(ResultsTest, EndOfProjectWithoutPage)
{
    // A plain file used as TMPDIR makes creating anything below it fail with "Not a directory".
    std::ofstream(tmpDir / "plain") << "x";
    const std::string fileAsTmpDir = (tmpDir / "plain").string();
    // The action duringRun is called while the project runs, so what it changes is in force when
    // the end of the project is handled. The texts in boxes are the message boxes expected, none
    // if empty.
    struct Case {
        const char* name;
        std::function<void(VqMainView*)> duringRun;
        std::vector<wxString> boxes;
    };
    const Case cases[] = {
        {"stopped by the user", [](VqMainView* f) { f->execStoppedByUser = true; }, {}},
        {"results switched off", [](VqMainView*) { prefs.showResultsOnTestComplete = false; }, {}},
        {"TMPDIR is a file", [&](VqMainView*) { setenv("TMPDIR", fileAsTmpDir.c_str(), 1); },
         {"Can't save file '" + fileAsTmpDir + "/vqs'\n\nNot a directory"}},
    };
    openFrame();
    openProject({{"a.vqs", L"trace('one');"}});
    for (const Case& c : cases) {
        // Made anew for each case, so its texts hold the boxes of this run alone.
        MessageBoxAnswer answer;
        ASSERT_TRUE(runProject([&] { c.duringRun(frame); })) << c.name;
        EXPECT_EQ(answer.texts, c.boxes) << c.name;
        EXPECT_EQ(frame->resultsView, nullptr) << c.name;
        EXPECT_EQ(resultsPages(), 0) << c.name;
        EXPECT_FALSE(frame->execStoppedByUser) << c.name;
        // Undoes what the case changed, so that the next one starts from the same settings.
        setenv("TMPDIR", tmpDir.path.c_str(), 1);
        prefs.showResultsOnTestComplete = true;
        // The file made at the start must be the sole entry: even a run that shows no page leaves
        // no report behind.
        EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(tmpDir.path), {}),
                  std::vector<std::filesystem::path>{tmpDir / "plain"}) << c.name;
        runner->setState(VqRunnerBase::stProjectSet);
    }
    // The mark of a stopped run lasts one end of project.
    ASSERT_TRUE(runProject());
    EXPECT_NE(frame->resultsView, nullptr);
    EXPECT_EQ(resultsPages(), 1);
}

// Regression: a script whose launch failed showed Fail on the page while the message view said it
// succeeded.
TEST_F(ResultsTest, AFailedLaunchFailsItsScriptInTheMessagesAsOnThePage)
{
    // The script's openBrowser call needs this module, which is added before the frame and the
    // run.
    runner->modules.push_back(new VqRunnerFlex);
    openFrame();
    openProject({{"a.vqs", L"openBrowser('http://127.0.0.1:9/x');\ntrace('after');"}});
    // The application is to be started by a command, and that fails with "No such file or
    // directory", so the launch error comes without a browser.
    frame->project->options()->appLoadType(VqProjectOptions::altExecCommand);
    ASSERT_TRUE(runProject());
    const VqUserMessageList& list = frame->userMessages;
    // Counts entries that match in both type and text, so a message listed twice gives 2 and fails
    // the checks for exactly 1.
    const auto listed = [&list](UsrMsgType type, const wxString& text) {
        return std::count_if(list.begin(), list.end(),
                             [&](const VqUserMessage* m) { return m->type == type && m->text == text; });
    };
    EXPECT_EQ(listed(umtError, "Could not launch application. No such file or directory)"), 1);
    EXPECT_EQ(listed(umtVerification, "0 script(s) succeeded"), 1);
    EXPECT_EQ(listed(umtError, "1 script(s) failed"), 1);
    const wxString page = pageTextOnceItShows("Could not launch application.");
    EXPECT_TRUE(page.Contains("Result:\tERRORS FOUND")) << page;
    EXPECT_TRUE(page.Contains("a.vqs\nFail")) << page;
    EXPECT_TRUE(page.Contains("Passed: 0")) << page;
    EXPECT_TRUE(yieldUntil([this] { return showsMoreThanOneColour(frame->resultsView); }));
    saveScreenshot(frame, "ResultsTest.FailedLaunch");
}

TEST_F(ResultsTest, MarkupInMessagesShowsAsText)
{
    openFrame();
    openProject({{"a.vqs", L"trace('<b>bold</b><script>document.title = \"hacked\";</script>');"}});
    ASSERT_TRUE(runProject());
    const wxString text = pageTextOnceItShows("<b>bold</b>");
    EXPECT_TRUE(text.Contains("<b>bold</b><script>document.title = \"hacked\";</script>")) << text;
    wxString title;
    // Asks the live document as well: had the script element been parsed as markup, it would have
    // run and changed the title.
    ASSERT_TRUE(frame->resultsView->RunScript(wxS("document.title"), &title));
    EXPECT_NE(title, "hacked");
}

TEST_F(ResultsTest, NavigationLoadsThePageAndOpensScriptLinksOnly)
{
    openFrame();
    openProject({});
    const wxString projectPath = projectDir.path.string();
    const wxString workingPath = std::filesystem::current_path().string();
    // The frame is the parent and destroys the view with itself, so nothing is deleted here.
    auto* view = new VqResultsView(frame);
    // DirName takes the whole path as a folder; otherwise its last part would count as a file name
    // and relative links would start one level too high.
    const wxString base = wxFileSystem::FileNameToURL(wxFileName::DirName(projectPath));
    // 11 is the length in bytes of the markup, without the terminating null.
    view->setHtml(std::make_unique<wxMemoryInputStream>("<p>page</p>", 11), base);
    struct Case {
        bool withProject;
        wxString url;
        bool loads;
        wxString opened;  // the traced viewScript call, empty when none
    };
    // A link counts lines from one and viewScript from zero, so "#12" is traced as 11; a missing
    // or non-numeric fragment gives -1. Relative paths start at the project folder, or at the
    // working directory when there is no project. The http, javascript and data links neither load
    // nor open a script, while about:blank and the page's own address load.
    const Case cases[] = {
        {true, "file:scripts/a.vqs#12", false, "(" + projectPath + "/scripts/a.vqs, 11, 0, 0)"},
        {true, "file:scripts/a.vqs", false, "(" + projectPath + "/scripts/a.vqs, -1, 0, 0)"},
        {true, "file:scripts/a.vqs#top", false, "(" + projectPath + "/scripts/a.vqs, -1, 0, 0)"},
        {true, "file:../b.vqs#3", false, "(" + wxFileName(projectPath).GetPath() + "/b.vqs, 2, 0, 0)"},
        {true, "file://" + projectPath + "/scripts/a.vqs#4", false, "(" + projectPath + "/scripts/a.vqs, 3, 0, 0)"},
        {false, "file:scripts/a.vqs#5", false, "(" + workingPath + "/scripts/a.vqs, 4, 0, 0)"},
        {true, "http://example.com/scripts/a.vqs#1", false, ""},
        {true, "javascript:alert(1)", false, ""},
        {true, "data:text/html,<b>x</b>", false, ""},
        {true, "about:blank#id", true, ""},
        {true, base, true, ""},
        {true, base + "#summary", true, ""},
    };
    // Cases without a project set the frame's pointer to null, so it is kept here and put back
    // after the loop.
    VqProject* const project = frame->project;
    // The linked scripts do not exist: each opening says so in a box.
    MessageBoxAnswer boxes;
    for (const Case& c : cases) {
        frame->project = c.withProject ? project : nullptr;
        // A new log for each case, so a call traced for an earlier link cannot pass for this one.
        TraceLog trace;
        EXPECT_EQ(view->beforeNavigate(c.url), c.loads) << c.url;
        const std::vector<std::string> expected =
            c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened.ToStdString()};
        EXPECT_EQ(viewScriptCalls(trace), expected) << c.url;
    }
    frame->project = project;
}

// The mouse itself, so WebKit decides that the click follows the link and offers it to the view.
TEST_F(ResultsTest, ClickOnAScriptLinkOpensTheScriptAtItsLine)
{
    openFrame();
    openProject({{"a.vqs", L"\n\ntrace('linked');"}});
    ASSERT_TRUE(runProject());
    ASSERT_TRUE(pageTextOnceItShows("linked").Contains("linked"));
    // The web view fills the page.
    const VqResultsView* const web = frame->resultsView;
    wxString centre;
    // Scrolls the link into view first, since its rectangle is relative to the visible area, then
    // returns its centre as "x,y" in whole pixels.
    ASSERT_TRUE(web->RunScript(wxS("(function() {"
                                   "  const link = document.querySelector('a[href=\"file:scripts/a.vqs#3\"]');"
                                   "  link.scrollIntoView({block: 'center'});"
                                   "  const r = link.getBoundingClientRect();"
                                   "  return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);"
                                   "})()"),
                               &centre));
    long x = 0;
    long y = 0;
    ASSERT_TRUE(centre.BeforeFirst(',').ToLong(&x) && centre.AfterFirst(',').ToLong(&y)) << centre;
    const wxPoint at = web->ClientToScreen(wxPoint(static_cast<int>(x), static_cast<int>(y)));
    // A point outside the view would send the click to something else, so that is ruled out before
    // the mouse moves.
    ASSERT_TRUE(web->GetScreenRect().Contains(at)) << centre;

    frame->Raise();
    movePointer(at);
    // Started after the run, so that the log holds only what the click causes.
    TraceLog trace;
    wxUIActionSimulator().MouseClick();
    // The click travels through the event loop and WebKit before the view is asked, so the call is
    // waited for.
    ASSERT_TRUE(yieldUntil([&trace] { return !viewScriptCalls(trace).empty(); }));
    const std::string script = (projectDir / "scripts" / "a.vqs").string();
    EXPECT_EQ(viewScriptCalls(trace), std::vector<std::string>{"(" + script + ", 2, 0, 0)"});
}
