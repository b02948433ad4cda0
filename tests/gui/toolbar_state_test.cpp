// The toolbars as the runner's state leaves them: each tool enabled exactly as the command table
// enables its command, which is what a menu shows when it opens.
#include "gui/run_fixture.h"
#include "ide/vqprojectview.h"
#include "support/event_loop.h"

#include <wx/toolbar.h>

#include <fstream>

namespace {

// How a run is started, and where it is looked at.
struct Moment {
    const char* name;
    int command;
    bool toABreak;  // else to the end of the project
};

void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name;
}

class ToolbarStateTest : public RunTest, public ::testing::WithParamInterface<Moment> {
protected:
    // Every tool of the frame's toolbars (its own, the Project pane's, the Messages page's) whose enabled
    // state differs from what its update event decides now, as "label: tool/command". A command no
    // update handler decides is always enabled.
    std::vector<std::string> toolsUnlikeTheirCommands()
    {
        std::vector<std::string> unlike;
        for (wxToolBar* toolbar : toolbars()) {
            for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
                const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
                if (tool->IsSeparator() || tool->IsControl())
                    continue;
                wxUpdateUIEvent event(tool->GetId());
                event.SetEventObject(toolbar);
                toolbar->GetEventHandler()->ProcessEvent(event);
                const bool command = !event.GetSetEnabled() || event.GetEnabled();
                if (tool->IsEnabled() != command)
                    unlike.push_back(tool->GetLabel().utf8_string() + ": " + (tool->IsEnabled() ? "on" : "off") +
                                     "/" + (command ? "on" : "off"));
            }
        }
        return unlike;
    }
    std::vector<wxToolBar*> toolbars() const
    {
        std::vector<wxToolBar*> found;
        std::vector<wxWindow*> windows = {frame};
        for (size_t w = 0; w < windows.size(); ++w) {
            for (wxWindow* child : windows[w]->GetChildren())
                windows.push_back(child);
            if (auto* toolbar = dynamic_cast<wxToolBar*>(windows[w]))
                found.push_back(toolbar);
        }
        return found;
    }
    // Whether the tool of that id, on whichever toolbar, is enabled.
    bool toolEnabled(int id) const
    {
        for (wxToolBar* toolbar : toolbars())
            if (toolbar->FindById(id))
                return toolbar->GetToolEnabled(id);
        ADD_FAILURE() << "no tool " << id;
        return false;
    }
    // Lets the queued events run, and no idle moment: the toolbars' own updates wait for those.
    static bool handleEventsWithoutIdleUntil(const std::function<bool()>& condition)
    {
        return waitUntil([&] {
            wxTheApp->ProcessPendingEvents();
            return condition() && !wxTheApp->HasPendingEvents();
        });
    }
};

// Regression: after a run of milliseconds the toolbar kept the running state (Run off, Suspend and Stop
// on) while the Run menu showed the idle one, until the mouse moved over it: the tools followed the
// runner only at the main loop's idle moments, and none came after the last state change. Here none
// comes at all once the toolbar has shown the state before.
TEST_P(ToolbarStateTest, TheLastStateChangeLeavesEachToolAsItsCommandWithoutAnIdleMoment)
{
    const Moment& moment = GetParam();
    const std::string go = (projectDir / "go").string();
    openProject({{"wait.vqs", L"while (!fileGetContents(\"" + wxString(go).ToStdWstring() + L"\")) pause(10);\n"}});
    // The project's group selected in its pane, where a run keeps scripts from being added.
    VqProjectTreeView* tree = frame->projectView->tree;
    tree->setRoot(frame->project->getRootNode());
    tree->SelectItem(tree->GetRootItem());
    runPendingEvents();
    ASSERT_TRUE(toolEnabled(ID_ADD_NEW_SCRIPT));
    command(moment.command);
    if (moment.toABreak) {
        ASSERT_TRUE(handleEventsWithoutIdleUntil([] { return runner->getState() == VqRunnerBase::stBreak; }));
    } else {
        ASSERT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stRunning; }));
        EXPECT_FALSE(toolEnabled(ID_RUN_TESTS));
        EXPECT_TRUE(toolEnabled(ID_STOP_TESTS));
        EXPECT_FALSE(toolEnabled(ID_ADD_NEW_SCRIPT));
        std::ofstream(go) << "go";
        ASSERT_TRUE(handleEventsWithoutIdleUntil([&] {
            return runner->getState() <= VqRunnerBase::stConnectedIdle && !runner->scriptThread.running();
        }));
    }
    EXPECT_EQ(toolsUnlikeTheirCommands(), std::vector<std::string>{});
    EXPECT_TRUE(toolEnabled(ID_RUN_TESTS));
    EXPECT_FALSE(toolEnabled(ID_SUSPEND));
    EXPECT_EQ(toolEnabled(ID_STOP_TESTS), moment.toABreak);
    const std::string screenshot = std::string("toolbar_state_") + moment.name;
    if (!moment.toABreak) {
        EXPECT_TRUE(toolEnabled(ID_ADD_NEW_SCRIPT));
        saveScreenshot(frame, screenshot);
        return;
    }
    saveScreenshot(frame, screenshot);
    std::ofstream(go) << "go";
    command(ID_RUN_TESTS);
    EXPECT_TRUE(waitForProjectEnd());
}

INSTANTIATE_TEST_SUITE_P(Runs, ToolbarStateTest,
                         testing::Values(Moment{"RunTestsToItsEnd", ID_RUN_TESTS, false},
                                         Moment{"RunWithoutDebuggingToItsEnd", ID_RUN_WITHOUT_DEBUG, false},
                                         Moment{"StepIntoItsFirstBreak", ID_STEP_INTO, true}),
                         [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
