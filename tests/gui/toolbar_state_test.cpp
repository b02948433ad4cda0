// The main toolbar as the runner's state leaves it: each tool enabled exactly as the command table
// enables its command, which is what the menu shows when it opens.
#include "gui/run_fixture.h"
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
    // A command no update handler decides is always enabled.
    bool commandEnabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    // Every tool whose enabled state differs from its command's, as "label: tool/command".
    std::vector<std::string> toolsUnlikeTheirCommands()
    {
        std::vector<std::string> unlike;
        for (size_t i = 0; i < frame->toolBar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = frame->toolBar->GetToolByPos(static_cast<int>(i));
            if (tool->IsSeparator())
                continue;
            const bool command = commandEnabled(tool->GetId());
            if (tool->IsEnabled() != command)
                unlike.push_back(tool->GetLabel().utf8_string() + ": " + (tool->IsEnabled() ? "on" : "off") + "/" +
                                 (command ? "on" : "off"));
        }
        return unlike;
    }
    // Lets the queued events run, and no idle moment: the toolbar's own updates wait for those.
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
    command(moment.command);
    if (moment.toABreak) {
        ASSERT_TRUE(handleEventsWithoutIdleUntil([] { return runner->getState() == VqRunnerBase::stBreak; }));
    } else {
        ASSERT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stRunning; }));
        EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_RUN_TESTS));
        EXPECT_TRUE(frame->toolBar->GetToolEnabled(ID_STOP_TESTS));
        std::ofstream(go) << "go";
        ASSERT_TRUE(handleEventsWithoutIdleUntil([&] {
            return runner->getState() <= VqRunnerBase::stConnectedIdle && !runner->scriptThread.running();
        }));
    }
    EXPECT_EQ(toolsUnlikeTheirCommands(), std::vector<std::string>{});
    EXPECT_TRUE(frame->toolBar->GetToolEnabled(ID_RUN_TESTS));
    EXPECT_FALSE(frame->toolBar->GetToolEnabled(ID_SUSPEND));
    EXPECT_EQ(frame->toolBar->GetToolEnabled(ID_STOP_TESTS), moment.toABreak);
    if (moment.toABreak) {
        std::ofstream(go) << "go";
        command(ID_RUN_TESTS);
        EXPECT_TRUE(waitForProjectEnd());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ToolbarStateTest,
                         testing::Values(Moment{"RunTestsToItsEnd", ID_RUN_TESTS, false},
                                         Moment{"RunWithoutDebuggingToItsEnd", ID_RUN_WITHOUT_DEBUG, false},
                                         Moment{"StepIntoItsFirstBreak", ID_STEP_INTO, true}),
                         [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
