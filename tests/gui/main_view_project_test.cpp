// The main frame's project: opening, creating, saving and closing it, the Project pane, the first
// idle moment, and the settings written when the window closes.
#include "gui/box_answer.h"
#include "gui/main_view_fixture.h"
#include "ide/htmlview.h"
#include "ide/ideguiapp.h"
#include "ide/vqnotebook.h"
#include "ide/vqprojectdptree.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "ide/vqworkspace.h"
#include "support/pointer.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests the main frame against real project, desktop and preferences files in a temporary folder.
// A test writes its files, opens the frame, drives it by direct calls or menu commands, and then
// compares the frame, the runner and the files on disk. The order matters: preferences must be
// written before the frame is built, and an answer for a message box must be in place before the
// call that shows it. The later fixtures build on the first one, adding helpers for pages and then
// permission bits that the tests change and the teardown gives back.
const char* const twoScripts = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Scripts>
  <Group Label="Login"><Scripts><Script File="login.vqs"/></Scripts></Group>
  <Script File="top.vqs"/>
 </Scripts>
</Project>
)";

class MainViewProjectTest : public MainViewTest {
protected:
    // The empty text replaces whatever preferences an earlier test left, so a test starts with no
    // last project and no recent list unless it writes them itself.
    void SetUp() override
    {
        MainViewTest::SetUp();
        writePreferences("");
    }

    // A project file with its two scripts in the test's folder.
    wxString writeProject(const std::string& name, const char* text = twoScripts)
    {
        // Each call writes both scripts again, so projects of different names share them. A test
        // that needs other text in login.vqs or top.vqs must write it after this call or not use
        // the helper.
        std::ofstream(dir / (name + ".vqp")) << text;
        std::ofstream(dir / "login.vqs") << "var login = 1;\n";
        std::ofstream(dir / "top.vqs") << "var top = 1;\n";
        return (dir / (name + ".vqp")).string();
    }

    static std::string preferencesText() { return readFile(preferencesFile()); }

    static wxString preference(const wxString& key)
    {
        // The fallback keeps a key that is missing apart from one that is stored empty. The checks
        // for an empty string rely on that difference.
        return openConfig()->Read(key, wxS("<absent>"));
    }

    void command(int id) { sendMenuCommand(frame, id); }

    // Closes the frame as the user does; true when it went.
    bool closeAsUser()
    {
        // Without force the close handler may veto, as it does when the user cancels the question
        // about saving. The window goes later, through the event loop, hence the wait.
        frame->Close(false);
        if (!runEventsUntil([] { return VqMainView::mainView == nullptr; }))
            return false;
        // The window is gone by now. Left set, the pointer would make closeFrame in TearDown call
        // Destroy on a deleted object.
        frame = nullptr;
        return true;
    }

    // Destroyed with the test object, after TearDown, so the folder is still there while the frame
    // closes.
    TempDir dir;
};

TEST_F(MainViewProjectTest, OpeningAProjectShowsItInThePaneTheCaptionAndTheRunner)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    ASSERT_NE(frame->project, nullptr);
    EXPECT_EQ(frame->projectView->tree->GetItemText(frame->projectView->tree->GetRootItem()), "demo");
    EXPECT_EQ(frame->GetTitle(), "demo - Halvorn Vanquil 3");
    EXPECT_EQ(runner->projectProvider, frame->projectDP);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

TEST_F(MainViewProjectTest, TheRunSkipsTheScriptsThePaneDisables)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    VqProjectTreeView* tree = frame->projectView->tree;
    // The root's first child is the group Login, and that group's first child is login.vqs.
    VqProjectNode login = frame->project->getRootNode().getChild().getChild();
    ASSERT_TRUE(login.isScript());
    tree->filter.disableRecusive(login);
    tree->filter.markParent(login, false);
    // With login.vqs disabled its group has nothing to run, so the first script is the one after
    // the group.
    EXPECT_EQ(frame->projectDP->getFirstScript().getName(), "top.vqs");
    tree->filter.enableRecusive(login);
    EXPECT_EQ(frame->projectDP->getFirstScript().getName(), "login.vqs");
    // A provider made with a null tree must answer as well, and it reports the script as enabled.
    EXPECT_FALSE(VqProjectDP(frame->project, nullptr).isScriptDisabled(login));
}

TEST_F(MainViewProjectTest, ACorruptProjectLeavesTheOpenOneUntouched)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("good"), true, true));
    // Added by hand, so that an open which fails only after clearing the defines would show up in
    // the count below.
    frame->predefines.push_back({L"host", L"h"});
    // The pointers are kept to compare identity: a failed open must not even replace the project
    // or its provider with an equal one.
    VqProject* open = frame->project;
    VqProjectDPBase* provider = frame->projectDP;
    std::ofstream(dir / "bad.vqp") << "<Project><Scripts>";
    // One answer serves all three failures and collects their texts, so the expected count grows
    // by one with each.
    BoxAnswer box(wxID_OK);
    EXPECT_FALSE(frame->openProject((dir / "bad.vqp").string(), true, true));
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_THAT(box.texts[0], StartsWith("Can't open project file '" + (dir / "bad.vqp").string() + "'"));
    EXPECT_THAT(box.texts[0], HasSubstr("Invalid or corrupted file"));
    EXPECT_EQ(frame->project, open);
    EXPECT_EQ(frame->projectDP, provider);
    EXPECT_EQ(runner->projectProvider, provider);
    EXPECT_EQ(frame->predefines.size(), 1u);
    // A missing file says what the system said.
    EXPECT_FALSE(frame->openProject((dir / "missing.vqp").string(), true, true));
    ASSERT_EQ(box.texts.size(), 2u);
    EXPECT_THAT(box.texts[1], HasSubstr("No such file or directory"));
    EXPECT_EQ(frame->project, open);
    // Regression: a FIFO held the window until something wrote to it.
    ASSERT_EQ(mkfifo((dir / "fifo.vqp").c_str(), 0600), 0);
    // Nothing ever writes to this FIFO, so a plain blocking open would never return: the test
    // would hang here, not fail.
    EXPECT_FALSE(frame->openProject((dir / "fifo.vqp").string(), true, true));
    ASSERT_EQ(box.texts.size(), 3u);
    EXPECT_EQ(box.texts[2], "Can't open project file '" + (dir / "fifo.vqp").string() +
                                "'\n\nThe file is not a regular file.");
    EXPECT_EQ(frame->project, open);
}

TEST_F(MainViewProjectTest, NewProjectKeepsTheDefinesAndIsSavedUnderAChosenName)
{
    openFrame();
    frame->predefines.push_back({L"host", L"h"});
    command(ID_NEW_PROJECT);
    ASSERT_NE(frame->project, nullptr);
    EXPECT_TRUE(frame->project->newFlag);
    EXPECT_EQ(frame->predefines.size(), 1u);
    // A new project has an empty name, so the caption starts with the separator.
    EXPECT_EQ(frame->GetTitle(), " - Halvorn Vanquil 3");
    const std::filesystem::path chosen = dir / "saved.vqp";
    wxString message;
    // The toolkit's file dialog passes the modal hook twice: the first call answers.
    bool answered = false;
    ModalAnswer<wxFileDialog> choose([&](wxFileDialog& d) {
        // exchange returns the old value and stores true: the first call sees false and goes on,
        // the second sees true and leaves.
        if (std::exchange(answered, true))
            return;
        message = d.GetMessage();
        d.SetPath(chosen.string());
        // The dialog may take the path in only while events run. It is ended once GetPath gives
        // the chosen file back, so that the caller finds that name.
        EXPECT_TRUE(runEventsUntil([&] { return d.GetPath() == chosen.string(); }));
        d.EndModal(wxID_OK);
    });
    EXPECT_TRUE(frame->saveProject());
    EXPECT_EQ(message, "Save Project...");
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // Saving the project writes its desktop file too, with the same stem and the extension vqw.
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.vqw"));
    EXPECT_EQ(frame->GetTitle(), "saved - Halvorn Vanquil 3");
    EXPECT_EQ(frame->projectView->tree->GetItemText(frame->projectView->tree->GetRootItem()), "saved");
}

TEST_F(MainViewProjectTest, ANeverSavedProjectWritesNoDesktopFile)
{
    const std::filesystem::path working = std::filesystem::current_path();
    // A project without a path could only yield a relative file name, which would land in the
    // working directory. Pointing that at the empty folder makes any such file visible.
    std::filesystem::current_path(dir.path);
    openFrame();
    command(ID_NEW_PROJECT);
    EXPECT_TRUE(frame->saveProjectWorkspace());
    EXPECT_TRUE(frame->closeProject(true));
    // Put back before the folder is removed. Only EXPECT checks come before this line after the
    // change, since a failed ASSERT would return and leave later tests in a deleted directory.
    std::filesystem::current_path(working);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(MainViewProjectTest, ClosingAModifiedProjectAsksAndCancelKeepsIt)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    frame->project->modifiedFlag = true;
    {
        // The inner scope ends this answer before the one for No is set up, so each close meets
        // just one reply.
        BoxAnswer cancel(wxID_CANCEL);
        EXPECT_FALSE(frame->closeProject(false));
        EXPECT_EQ(cancel.texts, std::vector<std::string>{"Project 'demo' changed. Save ?"});
    }
    ASSERT_NE(frame->project, nullptr);
    BoxAnswer no(wxID_NO);
    EXPECT_TRUE(frame->closeProject(false));
    EXPECT_EQ(frame->project, nullptr);
    EXPECT_EQ(runner->projectProvider, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Halvorn Vanquil 3");
    // Closing is what puts the project on the recent list; the list was empty while it was open.
    ASSERT_EQ(frame->recentProjects.GetCount(), 1u);
    EXPECT_EQ(frame->recentProjects.GetHistoryFile(0), (dir / "demo.vqp").string());
}

TEST_F(MainViewProjectTest, ClosedProjectsFillTheRecentListToFourAndAllFiveIdsOpen)
{
    std::string mru = "[ProjectsMRU]\n";
    for (int i = 1; i <= 5; ++i)
        mru += "file" + std::to_string(i) + "=" + writeProject("p" + std::to_string(i)).ToStdString() + "\n";
    writePreferences(mru);
    openFrame();
    ASSERT_EQ(frame->recentProjects.GetCount(), 5u);
    // The fifth, which only a loaded history holds, opens like the others.
    command(ID_MRU_PROJECT_FIRST + 4);
    ASSERT_NE(frame->project, nullptr);
    EXPECT_EQ(frame->project->name, "p5");
    ASSERT_TRUE(frame->openProject(writeProject("other"), true, true));
    // Opening another project closes p5, whose path then heads a list cut from the five loaded
    // entries to four.
    ASSERT_EQ(frame->recentProjects.GetCount(), 4u);
    EXPECT_EQ(frame->recentProjects.GetHistoryFile(0), (dir / "p5.vqp").string());
}

TEST_F(MainViewProjectTest, RenamingTheProjectDropsBothNamesFromTheRecentList)
{
    openFrame();
    const wxString old = writeProject("old");
    const wxString renamed = writeProject("renamed");
    frame->recentProjects.AddFileToHistory(old);
    frame->recentProjects.AddFileToHistory(renamed);
    ASSERT_TRUE(frame->openProject(renamed, true, true));
    // The callback is called directly and no file is renamed. It gets the old path as its
    // argument, while the new one is that of the open project, so both entries go and the count
    // falls from 2 to 0.
    VqMainView::OnProjectRenameCallBack(frame, old);
    EXPECT_EQ(frame->recentProjects.GetCount(), 0u);
}

TEST_F(MainViewProjectTest, AnUnwritableDesktopFileShowsTheBoxOncePerProject)
{
    openFrame();
    const wxString path = writeProject("demo");
    // A directory in the place of the desktop file makes the write fail for root too, which
    // permission bits would not.
    std::filesystem::create_directory(dir / "demo.vqw");
    ASSERT_TRUE(frame->openProject(path, true, true));
    BoxAnswer box(wxID_OK);
    EXPECT_FALSE(frame->saveProjectWorkspace());
    // The second save fails like the first but stays silent, so the count below is 1 and not 2.
    EXPECT_FALSE(frame->saveProjectWorkspace());
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_THAT(box.texts[0], StartsWith("Can't save file '" + (dir / "demo.vqw").string() + "'\n\n"));
    // The next project opened is told again.
    ASSERT_TRUE(frame->openProject(path, true, true));
    EXPECT_FALSE(frame->saveProjectWorkspace());
    EXPECT_EQ(box.texts.size(), 2u);
}

TEST_F(MainViewProjectTest, OpeningRestoresTheDefinesAndBreakpointsOfTheDesktopFile)
{
    openFrame();
    const wxString path = writeProject("demo");
    // The desktop file has to be on disk before the project opens, because opening is what reads
    // it.
    VqWorkspace workspace;
    workspace.defines.push_back({L"home", L"$HOME"});
    workspace.breakpoints = {{(dir / "top.vqs").string(), 0, true}, {(dir / "login.vqs").string(), 0, false}};
    ASSERT_TRUE(writeWorkspace((dir / "demo.vqw").string(), workspace, nullptr));
    ASSERT_TRUE(frame->openProject(path, true, true));
    ASSERT_EQ(frame->predefines.size(), 1u);
    EXPECT_EQ(frame->predefines[0].value, L"$HOME");
    bool enabled = true;
    bool valid = false;
    EXPECT_TRUE(frame->breakpointManager.getBp((dir / "top.vqs").string(), 0, enabled, valid));
    EXPECT_TRUE(enabled);
    // getBp reports through its reference arguments. enabled was true after the call for top.vqs
    // and must turn false here, so the state does come from the file, breakpoint by breakpoint.
    EXPECT_TRUE(frame->breakpointManager.getBp((dir / "login.vqs").string(), 0, enabled, valid));
    EXPECT_FALSE(enabled);
    // A foreign desktop file leaves what the frame had.
    std::ofstream(dir / "other.vqw") << "[Info]\nSign=Another file\n[Defines/D0]\nName=x\nValue=y\n";
    ASSERT_TRUE(frame->openProject(writeProject("other"), true, true));
    ASSERT_EQ(frame->predefines.size(), 1u);
    EXPECT_EQ(frame->predefines[0].name, L"home");
    // Defines outlive the project they came with, but breakpoints do not: those of demo are gone
    // although the new desktop file was not accepted.
    EXPECT_EQ(frame->breakpointManager.getFiles().size(), 0u);
}

TEST_F(MainViewProjectTest, WithoutALastProjectTheFirstIdleShowsTheStartPage)
{
    // Passing true keeps startupPending set, so the first idle does its start work; the wait below
    // ends when that has cleared the flag.
    openFrame(true);
    ASSERT_TRUE(runEventsUntil([this] { return !frame->startupPending; }));
    ASSERT_EQ(frame->scriptNotebook->GetPageCount(), 1u);
    EXPECT_EQ(frame->scriptNotebook->GetPageText(0), "Start Page");
    auto* page = dynamic_cast<HtmlView*>(frame->scriptNotebook->GetPage(0));
    ASSERT_NE(page, nullptr);
    // The text after << is evaluated only when the check fails, so errorText is read only when
    // there is no web view.
    EXPECT_NE(page->webView, nullptr) << page->errorText->GetLabel();
    EXPECT_EQ(frame->project, nullptr);
}

TEST_F(MainViewProjectTest, TheFirstIdleReopensTheLastProject)
{
    writePreferences("[Desktop]\nLastOpenProject=" + writeProject("last").ToStdString() + "\n");
    openFrame(true);
    ASSERT_TRUE(runEventsUntil([this] { return !frame->startupPending; }));
    ASSERT_NE(frame->project, nullptr);
    EXPECT_EQ(frame->project->name, "last");
    // The reopened project takes the place of the start page, and with no desktop file beside it
    // no script page opens either.
    EXPECT_EQ(frame->scriptNotebook->GetPageCount(), 0u);
}

// A FIFO among them: it held the window before it showed, waiting for a writer.
TEST_F(MainViewProjectTest, ALastProjectThatCannotBeOpenedOpensNothingClearsTheKeyAndShowsNoStartPage)
{
    ASSERT_EQ(mkfifo((dir / "fifo.vqp").c_str(), 0600), 0);
    for (const std::filesystem::path& last : {dir / "gone.vqp", dir / "fifo.vqp"}) {
        writePreferences("[Desktop]\nLastOpenProject=" + last.string() + "\n");
        // Set up before the frame opens, because the first idle may already come while openFrame
        // runs the pending events.
        BoxAnswer box(wxID_OK);
        openFrame(true);
        ASSERT_TRUE(runEventsUntil([this] { return !frame->startupPending; })) << last;
        EXPECT_EQ(frame->project, nullptr) << last;
        EXPECT_EQ(frame->scriptNotebook->GetPageCount(), 0u) << last;
        // At startup a project that can't be opened is passed over in silence, unlike a direct
        // openProject, which shows a box for the same two kinds of file.
        EXPECT_TRUE(box.texts.empty()) << last;
        // The key is stored empty, not removed, so the next start has no path to try again.
        EXPECT_EQ(preference(wxS("Desktop/LastOpenProject")), "") << last;
        // Each round needs a frame of its own, built from the preferences written at the top of
        // the loop.
        closeFrame();
    }
}

TEST_F(MainViewProjectTest, AProjectAlreadyOpenKeepsTheLastOneClosed)
{
    writePreferences("[Desktop]\nLastOpenProject=" + writeProject("last").ToStdString() + "\n");
    openFrame(true);
    // Opened before the wait for the first idle, which must then leave this project in place and
    // add no start page.
    ASSERT_TRUE(frame->openProject(writeProject("given"), true, true));
    ASSERT_TRUE(runEventsUntil([this] { return !frame->startupPending; }));
    EXPECT_EQ(frame->project->name, "given");
    EXPECT_EQ(frame->scriptNotebook->GetPageCount(), 0u);
}

TEST_F(MainViewProjectTest, ClosingWritesTheDesktopSettings)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    frame->recentProjects.AddFileToHistory(writeProject("a"));
    // The entry added last heads the list, so it reads b, a until the close puts demo in front:
    // file1 is demo, file2 is b and file3 is a.
    frame->recentProjects.AddFileToHistory(writeProject("b"));
    frame->SetSize(30, 40, 700, 520);
    runPendingEvents();
    // Read back after the events have run, since the window manager may grant another place or
    // size than the one asked for. The stored geometry is compared with this one.
    const wxRect rect = frame->GetRect();
    ASSERT_TRUE(closeAsUser());
    EXPECT_EQ(preference(wxS("Build")), "3582");
    EXPECT_EQ(preference(wxS("Desktop/LastOpenProject")), (dir / "demo.vqp").string());
    // The project closed first, so it heads the list.
    EXPECT_EQ(preference(wxS("ProjectsMRU/file1")), (dir / "demo.vqp").string());
    EXPECT_EQ(preference(wxS("ProjectsMRU/file2")), (dir / "b.vqp").string());
    EXPECT_EQ(preference(wxS("ProjectsMRU/file3")), (dir / "a.vqp").string());
    // Slots without an entry are written as empty strings, so these keys exist and do not read as
    // absent.
    for (const char* key : {"ProjectsMRU/file4", "ProjectsMRU/file5", "ScriptsMRU/file1", "ScriptsMRU/file9"})
        EXPECT_EQ(preference(key), "") << key;
    EXPECT_EQ(preference(wxS("Desktop/Maximized")), "0");
    // The layout's text depends on the panes, so only its presence is checked.
    EXPECT_NE(preference(wxS("Desktop/Layout")), "<absent>");

    // The next start opens the window where it was.
    const MainWindowGeometry g = readMainWindowGeometry(*openConfig(), wxSize(2048, 1152));
    EXPECT_EQ(g.left, rect.x);
    EXPECT_EQ(g.top, rect.y);
    EXPECT_EQ(g.width, rect.width);
    EXPECT_EQ(g.height, rect.height);
    EXPECT_FALSE(g.maximized);
}

TEST_F(MainViewProjectTest, ClosingMaximisedKeepsTheEarlierGeometry)
{
    writePreferences("[Desktop]\nWidth=640\nHeight=480\nLeft=11\nTop=12\n");
    openFrame(false, wxDEFAULT_FRAME_STYLE | wxMAXIMIZE);
    ASSERT_TRUE(closeAsUser());
    EXPECT_EQ(preference(wxS("Desktop/Maximized")), "1");
    // The four values stay as the file had them: the rectangle of a maximised window must not
    // replace the one it returns to when restored.
    EXPECT_EQ(preference(wxS("Desktop/Width")), "640");
    EXPECT_EQ(preference(wxS("Desktop/Height")), "480");
    EXPECT_EQ(preference(wxS("Desktop/Left")), "11");
    EXPECT_EQ(preference(wxS("Desktop/Top")), "12");
}

TEST_F(MainViewProjectTest, LastOpenProjectIsEmptyForANeverSavedOrDeletedProject)
{
    const auto newProject = [this] { command(ID_NEW_PROJECT); };
    const auto deletedProject = [this] {
        // A failed ASSERT returns from this lambda only, and the test goes on to the close.
        ASSERT_TRUE(frame->openProject(writeProject("deleted"), true, true));
        std::filesystem::remove(dir / "deleted.vqp");
    };
    // Two lambdas have two types; wrapping both in std::function gives the braced list the single
    // element type it needs.
    for (const std::function<void()>& prepare : {std::function<void()>(newProject),
                                                 std::function<void()>(deletedProject)}) {
        // The earlier path must be overwritten with an empty string. If the close merely skipped
        // the key, this value would remain and the check would fail.
        writePreferences("[Desktop]\nLastOpenProject=/earlier.vqp\n");
        openFrame();
        prepare();
        ASSERT_TRUE(closeAsUser());
        EXPECT_EQ(preference(wxS("Desktop/LastOpenProject")), "");
    }
}

TEST_F(MainViewProjectTest, CancelWritesNothing)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    frame->project->modifiedFlag = true;
    // Taken after the project has opened, so only what the cancelled close might write can make a
    // difference.
    const std::string before = preferencesText();
    {
        BoxAnswer cancel(wxID_CANCEL);
        frame->Close(false);
        // A close that was wrongly accepted would delete the window only in a later event, so
        // events must run before mainView is checked.
        runPendingEvents();
        EXPECT_EQ(cancel.texts.size(), 1u);
    }
    EXPECT_NE(VqMainView::mainView, nullptr);
    EXPECT_EQ(preferencesText(), before);
    EXPECT_NE(frame->project, nullptr);
    // With the flag left set, closing in TearDown could ask again, when no answer is in place any
    // more.
    frame->project->modifiedFlag = false;
}

TEST_F(MainViewProjectTest, ClosingBeforeTheFirstIdleWritesNothing)
{
    const std::string before = preferencesText();
    // Built here and not by openFrame, which would overwrite startupPending and run events that
    // could bring the first idle.
    frame = new VqMainView(wxPoint(0, 0), wxSize(800, 500), wxDEFAULT_FRAME_STYLE);
    ASSERT_TRUE(frame->startupPending);
    frame->Close(false);
    ASSERT_TRUE(runEventsUntil([] { return VqMainView::mainView == nullptr; }));
    frame = nullptr;
    EXPECT_EQ(preferencesText(), before);
}

TEST_F(MainViewProjectTest, TheProjectPaneComesBackAndItsCommandsFollowTheTree)
{
    openFrame();
    wxAuiPaneInfo& pane = frame->auiManager.GetPane(wxS("projectview"));
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, "Project");
    pane.Hide();
    // Hide only changes the pane's record; Update applies it to the window.
    frame->auiManager.Update();
    command(ID_VIEW_PROJECT);
    EXPECT_TRUE(frame->auiManager.GetPane(wxS("projectview")).IsShown());

    const auto enabled = [this](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        // GetSetEnabled is true only if a handler called Enable on the event. Without it, an event
        // that nobody handled could pass for an enabled command.
        return update.GetSetEnabled() && update.GetEnabled();
    };
    EXPECT_FALSE(enabled(ID_ADD_GROUP));
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    // The command follows the selected item, so the root is selected first as the place for the
    // new group.
    frame->projectView->tree->SelectItem(frame->projectView->tree->GetRootItem());
    EXPECT_TRUE(enabled(ID_ADD_GROUP));
    command(ID_ADD_GROUP);
    EXPECT_TRUE(frame->project->modifiedFlag);
}

// The user's click is what a rebuild keeps: Save Project redraws the tree, and the desktop file
// written with it names the script the user selected, not the root.
TEST_F(MainViewProjectTest, SaveProjectKeepsTheItemTheUserSelected)
{
    openFrame();
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    VqProjectTreeView* tree = frame->projectView->tree;
    wxTreeItemIdValue cookie;
    const wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_EQ(tree->GetItemText(group), "Login");
    // applyLabel changes the project and SetItemText the tree, the two halves of an edit in place.
    // The new label also shows below that the saved path is the current one.
    ASSERT_TRUE(tree->applyLabel(group, "Logins"));
    tree->SetItemText(group, "Logins");
    tree->Expand(group);
    const wxTreeItemId script = tree->GetFirstChild(group, cookie);
    // Lets the tree lay out the expanded group, or the script's row may have no rectangle yet.
    runPendingEvents();

    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(script, rect, true));
    PointerMoves pointer;
    // The rectangle is in the tree's client coordinates, so its centre is converted to the
    // screen's, where the simulated pointer moves.
    pointer.moveTo(tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
    wxUIActionSimulator().MouseClick();
    // The simulated click goes out to the windowing system and returns as an ordinary event, so
    // the selection changes only after some turns of the loop.
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return tree->GetSelection() == script;
    }));

    command(ID_SAVE_PROJECT);
    runPendingEvents();
    EXPECT_FALSE(frame->project->modifiedFlag);
    // The selection is asked for again and turned into a path: the rebuild makes new items, so the
    // id in script no longer serves.
    EXPECT_EQ(tree->getNode(tree->GetSelection()).getHierarchyPath(), "//Logins//login.vqs");
    EXPECT_THAT(readFile(dir / "demo.vqw"), HasSubstr("Selected=//Logins//login.vqs\n"));
    saveScreenshot(frame, "MainViewProjectTest.SaveProjectKeepsTheItemTheUserSelected");
}

} // namespace

namespace {

// The desktop file through the frame: what the pages and the breakpoints write, and how they come back.
class MainViewWorkspaceTest : public MainViewProjectTest {
protected:
    // A function that returns a value can't use ASSERT, so a failure is recorded here and null is
    // returned; a caller that goes on to use the view must check it.
    VqScriptView* open(const std::filesystem::path& path)
    {
        VqScriptView* view = frame->openScriptView(path.string(), false);
        EXPECT_NE(view, nullptr) << path;
        return view;
    }
    std::vector<wxString> pageTexts() const
    {
        std::vector<wxString> texts;
        for (size_t i = 0; i < frame->scriptNotebook->GetPageCount(); ++i)
            texts.push_back(frame->scriptNotebook->GetPageText(i));
        return texts;
    }
};

TEST_F(MainViewWorkspaceTest, RoundTripThroughClosingAndOpeningTheProject)
{
    std::filesystem::create_directories(dir / "a" / "b");
    // The project lies two folders below up.vqs, so the relative path stored for that script has
    // to climb twice.
    std::ofstream(dir / "a" / "b" / "p.vqp") << twoScripts;
    std::ofstream(dir / "a" / "b" / "top.vqs") << "var top = 1;\nvar two = 2;\nvar three = 3;\n";
    std::ofstream(dir / "a" / "b" / "login.vqs") << "var login = 1;\n";
    std::ofstream(dir / "up.vqs") << "var up = 1;\nvar more = 2;\n";
    openFrame();
    const wxString projectPath = (dir / "a" / "b" / "p.vqp").string();
    ASSERT_TRUE(frame->openProject(projectPath, true, true));
    VqScriptView* up = open(dir / "up.vqs");
    // A page that is no script takes index 1 between the two. The file numbers scripts by page
    // index, so it holds File0 and File2 and no File1.
    frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), wxS("Results"), false);
    VqScriptView* top = open(dir / "a" / "b" / "top.vqs");
    ASSERT_TRUE(up && top);
    up->GotoPos(5);
    // The first line takes 13 characters with its line end, so position 20 is column 7 of the
    // second line: the caret restored must be more than a line start.
    top->GotoPos(20);
    frame->breakpointManager.addBp(up->filePath, 1);
    frame->breakpointManager.addBp(top->filePath, 2);
    frame->breakpointManager.enableBp(top->filePath, 2, false);
    frame->predefines.clear();
    frame->predefines.push_back({L"home", L"$HOME"});
    // top.vqs was opened last, so choosing the first page makes the restored selection differ from
    // what the order of opening would give.
    frame->scriptNotebook->SetSelection(0);
    ASSERT_TRUE(frame->closeAll(false));

    const std::string text = readFile(dir / "a" / "b" / "p.vqw");
    EXPECT_THAT(text, HasSubstr("[OpenScripts/File0]\nFile=../../up.vqs"));
    EXPECT_THAT(text, HasSubstr("[OpenScripts/File2]\nFile=top.vqs"));
    // The define is stored as typed, with the variable's name and not its value.
    EXPECT_THAT(text, HasSubstr("Value=$HOME"));
    EXPECT_EQ(frame->scriptNotebook->GetPageCount(), 0u);
    // Defines survive the closing of a project, so without this the one found later might be the
    // old one and not the one read from the file.
    frame->predefines.clear();

    ASSERT_TRUE(frame->openProject(projectPath, true, true));
    // The page Results does not come back, so top.vqs moves from index 2 to index 1.
    EXPECT_EQ(pageTexts(), (std::vector<wxString>{"up.vqs", "top.vqs"}));
    auto* restored = dynamic_cast<VqScriptView*>(frame->scriptNotebook->GetPage(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(frame->scriptNotebook->GetSelection(), 0);
    EXPECT_EQ(restored->GetCurrentPos(), 5);
    EXPECT_EQ(dynamic_cast<VqScriptView*>(frame->scriptNotebook->GetPage(1))->GetCurrentPos(), 20);
    bool enabled = false;
    bool valid = false;
    EXPECT_TRUE(frame->breakpointManager.getBp((dir / "up.vqs").string(), 1, enabled, valid));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(frame->breakpointManager.getBp((dir / "a" / "b" / "top.vqs").string(), 2, enabled, valid));
    EXPECT_FALSE(enabled);
    ASSERT_EQ(frame->predefines.size(), 1u);
    EXPECT_EQ(frame->predefines[0].value, L"$HOME");
}

TEST_F(MainViewWorkspaceTest, FixturesOpenWhatTheyCanAndTheLaterCurrentWins)
{
    const std::filesystem::path data = std::filesystem::path(VANQUIL_TEST_DATA) / "workspace";
    for (const char* name : {"a.vqs", "b.vqs"})
        std::filesystem::copy_file(data / "scripts" / name, dir / name);
    struct Case {
        const char* fixture;
        std::vector<wxString> pages;
        // Where no page opens, the expected selection is -1, the value of wxNOT_FOUND.
        int selected;
    };
    const Case cases[] = {
        {"two_current.vqw", {"a.vqs", "b.vqs"}, 1},
        {"missing_files.vqw", {"b.vqs"}, 0},
        {"sign_other_case.vqw", {}, -1},
        {"out_of_range.vqw", {"b.vqs", "a.vqs"}, 1},
    };
    openFrame();
    for (const Case& c : cases) {
        std::string text = readFile(data / c.fixture);
        // The fixtures name their scripts below scripts/, while the copies lie beside the project.
        // Each round erases those eight characters at the first match until none is left.
        for (size_t at; (at = text.find("scripts/")) != std::string::npos;)
            text.erase(at, 8);
        std::ofstream(dir / "demo.vqw") << text;
        ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true)) << c.fixture;
        EXPECT_EQ(pageTexts(), c.pages) << c.fixture;
        EXPECT_EQ(frame->scriptNotebook->GetSelection(), c.selected) << c.fixture;
        for (size_t i = 0; i < frame->scriptNotebook->GetPageCount(); ++i) {
            auto* view = dynamic_cast<VqScriptView*>(frame->scriptNotebook->GetPage(i));
            // A caret position beyond the end of the text must have been brought within it.
            EXPECT_LE(view->GetCurrentPos(), view->GetLength()) << c.fixture;
        }
        // Closing comes before the next fixture is written, because closing a project can save its
        // desktop file and would then replace the fixture.
        ASSERT_TRUE(frame->closeAll(true));
    }
}

// Regression: a desktop file that named a FIFO held the window before it showed, waiting for a
// writer. Such a file is skipped without a box, as a missing one is.
TEST_F(MainViewWorkspaceTest, AScriptThatIsNoRegularFileIsSkippedWithoutABox)
{
    std::ofstream(dir / "b.vqs") << "var b = 1;\n";
    ASSERT_EQ(mkfifo((dir / "fifo.vqs").c_str(), 0600), 0);
    // The FIFO is also the current script, and a device follows it. Neither may stop the loop over
    // the entries, so b.vqs, the last of the three, still opens.
    std::ofstream(dir / "demo.vqw") << "[Info]\nSign=Vanquil project desktop file\nVersion=2\n"
                                       "[OpenScripts/File0]\nFile=fifo.vqs\nCurrent=1\n"
                                       "[OpenScripts/File1]\nFile=/dev/null\n"
                                       "[OpenScripts/File2]\nFile=b.vqs\n";
    openFrame();
    BoxAnswer boxes(wxID_OK);
    ASSERT_TRUE(frame->openProject(writeProject("demo"), true, true));
    EXPECT_EQ(pageTexts(), std::vector<wxString>{"b.vqs"});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

TEST_F(MainViewWorkspaceTest, AScriptAlreadyOpenIsSelectedNotOpenedTwice)
{
    openFrame();
    const wxString path = writeProject("demo");
    VqWorkspace workspace;
    workspace.scripts = {{(dir / "top.vqs").string(), 0, 0, 0, 0, true}};
    ASSERT_TRUE(writeWorkspace((dir / "demo.vqw").string(), workspace, nullptr));
    ASSERT_TRUE(frame->openProject(path, true, true));
    ASSERT_EQ(pageTexts(), std::vector<wxString>{"top.vqs"});
    // A second restore from the same desktop file finds top.vqs open already, so the page count
    // stays at 1.
    frame->restoreProjectWorkspace();
    EXPECT_EQ(pageTexts(), std::vector<wxString>{"top.vqs"});
}

} // namespace

namespace {

// Permission bits bind only an unprivileged user: run again as nobody, skipped as root.
class ProjectUnprivileged : public MainViewWorkspaceTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base has made a runner or a frame. TearDown still runs after
        // it, which is why that method has to cope with nothing having been set up.
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not bind root";
        MainViewWorkspaceTest::SetUp();
    }
    void TearDown() override
    {
        // A folder without write permission can't be emptied, so the owner's rights come back
        // before the temporary folder is removed.
        if (geteuid() != 0)
            std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
        MainViewWorkspaceTest::TearDown();
    }
};

TEST_F(ProjectUnprivileged, AnUnwritableFolderShowsTheBoxAndKeepsTheOldFile)
{
    openFrame();
    const wxString path = writeProject("demo");
    std::ofstream(dir / "demo.vqw") << "[Info]\nSign=Vanquil project desktop file\nVersion=2\n";
    std::filesystem::permissions(dir / "demo.vqw", std::filesystem::perms::owner_read);
    // Both locks are needed: with only the file locked it could be replaced through the folder,
    // and with only the folder locked it could be written in place. Execute permission stays,
    // since without it nothing inside could be opened.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_TRUE(frame->openProject(path, true, true));
    // Gives the frame something that the file on disk lacks, so a save that did succeed would
    // change the text compared at the end.
    frame->predefines.push_back({L"lost", L"not silently"});
    BoxAnswer box(wxID_OK);
    EXPECT_FALSE(frame->saveProjectWorkspace());
    // Closing goes through although the desktop file can't be written, and it adds no second box:
    // the one from the save above is still the only one.
    ASSERT_TRUE(frame->closeAll(false));
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_THAT(box.texts[0], StartsWith("Can't save file '" + (dir / "demo.vqw").string() + "'\n\nPermission denied"));
    EXPECT_EQ(readFile(dir / "demo.vqw"), "[Info]\nSign=Vanquil project desktop file\nVersion=2\n");
}

TEST_F(ProjectUnprivileged, AProjectWithAReadOnlyScript)
{
    openFrame();
    frame->SetSize(900, 560);
    // Written directly and not by writeProject, which would put its own text into the two scripts.
    std::ofstream(dir / "demo.vqp") << twoScripts;
    std::ofstream(dir / "login.vqs") << "// Signs in and out again.\nvar user = \"tester\";\nverify(user != \"\", "
                                        "\"a user\");\n";
    std::ofstream(dir / "top.vqs") << "// The main window's title.\ntrace(\"top\");\n";
    // The bits change only after the text is written, as this user could not open the file for
    // writing afterwards.
    std::filesystem::permissions(dir / "top.vqs", std::filesystem::perms::owner_read);
    VqWorkspace workspace;
    workspace.scripts = {{(dir / "login.vqs").string(), 0, 0, 0, 0, true}, {(dir / "top.vqs").string(), 1, 0, 0, 0, false}};
    ASSERT_TRUE(writeWorkspace((dir / "demo.vqw").string(), workspace, nullptr));
    ASSERT_TRUE(frame->openProject((dir / "demo.vqp").string(), true, true));
    ASSERT_EQ(pageTexts(), (std::vector<wxString>{"login.vqs", "top.vqs"}));
    auto* locked = dynamic_cast<VqScriptView*>(frame->scriptNotebook->GetPage(1));
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->GetReadOnly());
    // Only the tab of the script that can't be written carries a picture; the other tab has none.
    EXPECT_TRUE(frame->scriptNotebook->GetPageBitmap(1).IsOk());
    EXPECT_FALSE(frame->scriptNotebook->GetPageBitmap(0).IsOk());
    frame->projectView->tree->ExpandAll();
    runPendingEvents();
    saveScreenshot(frame, "main_view_project");
}

} // namespace
