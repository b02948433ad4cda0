// The IDE idle after a run whose agent goes: when the run's own end of the script's application took
// it along, the loss is told as an Info and the results page passes; when the user closes an
// application that outlived the run, it is the unexpected loss it always was.
#include "gui/run_fixture.h"
#include "runner/flexmodule.h"
#include "simapp/simapp_project.h"
#include "support/process_gone.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsprocess.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

const wxString lostError = "Unexpected Agent disconnection. Will terminate.";

class OwnApplicationLoss : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        runner->modules.push_back(new VqRunnerFlex);
        prefs.showResultsOnTestComplete = true;
        // The script names the application's components by the shipped class descriptions.
        Omrel::VQS::vqsEnv.loadGlobal((std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data").wstring());
        // Kept here as they come: the Messages page starts afresh at the state change after a run.
        runner->userMessageCallback = [this, show = runner->userMessageCallback](const VqUserMessage* m) {
            {
                std::lock_guard lock(seenLock);
                seen.emplace_back(m->type, m->text);
            }
            show(m);
        };
    }
    void TearDown() override
    {
        RunTest::TearDown();
        Omrel::VQS::vqsEnv.clear();
        // A failed test may leave the application behind: it goes with the test.
        if (launched > 0 && !isGone(launched))
            kill(static_cast<pid_t>(launched), SIGKILL);
    }

    // The program, or the copy that an unprivileged run can reach where its runner made one.
    static std::string simapp()
    {
        const char* const copy = std::getenv("VANQUIL_TEST_SIMAPP");
        return copy ? copy : VQSIMAPP_PATH;
    }

    // Runs the project with Run Tests until it has ended and its agent has gone.
    void runUntilTheAgentHasGone()
    {
        ASSERT_TRUE(enabled(ID_RUN_TESTS));
        command(ID_RUN_TESTS);
        // The agent is accepted, and its messages read, on the toolkit's whole loop.
        ASSERT_TRUE(yieldUntil([this] {
            return listed(umtEndProject) > 0 && !runner->scriptThread.running() &&
                   runner->getState() == VqRunnerBase::stProjectSet && runner->getFlexModule()->agentCount() == 0 &&
                   drained();
        }, std::chrono::seconds(120)));
    }

    // The run's messages of the type, and with the text when one is given.
    long listed(UsrMsgType type, const wxString& text = wxString())
    {
        std::lock_guard lock(seenLock);
        return std::count_if(seen.begin(), seen.end(), [&](const std::pair<UsrMsgType, wxString>& m) {
            return m.first == type && (text.empty() || m.second == text);
        });
    }
    std::string texts(UsrMsgType type)
    {
        std::lock_guard lock(seenLock);
        std::string out;
        for (const auto& [seenType, text] : seen)
            if (seenType == type)
                out += text.utf8_string() + "\n";
        return out;
    }

    long launched = 0;
    std::mutex seenLock;
    std::vector<std::pair<UsrMsgType, wxString>> seen;
};

// Regression: the loss of the agent that the script's end took along was an Error at idle, and by
// chance ended the run before its end.
TEST_F(OwnApplicationLoss, TheApplicationAScriptStartedGoesWithItsEndAndTheRunPasses)
{
    const std::string id = "own-ide-" + std::to_string(getpid());
    openProject({{"a.vqs", wxString::FromUTF8("var app = new Process(\"'" + simapp() + "' --app-id " + id +
                                              "\");\nwhile (!isAppConnected(\"" + id + "\"))\n    pause(50);\n"
                                              "verifyEqual(FlexLabel(\"status\")=>text, \"\");\n")
                                 .ToStdWstring()}});
    runUntilTheAgentHasGone();
    EXPECT_EQ(listed(umtError), 0) << texts(umtError);
    EXPECT_EQ(listed(umtInfo, "Agent disconnected. Application id=" + id), 1) << texts(umtInfo);
    EXPECT_EQ(listed(umtVerification, "1 script(s) succeeded"), 1);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frNone);
    const wxString page = pageTextOnceItShows("a.vqs\nPass");
    EXPECT_TRUE(page.Contains("ALL OK")) << page;
    EXPECT_TRUE(yieldUntil([this] { return showsMoreThanOneColour(frame->resultsView); }));
    saveScreenshot(frame, "OwnApplicationLoss.RunsOwnEnd");
}

TEST_F(OwnApplicationLoss, AUserClosingTheApplicationAtIdleIsAnUnexpectedLoss)
{
    simapptest::BatchProject app;
    app.writeProject(simapp(), "trace('ran');\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    frame->project->options()->closeBrowser(false);
    command(ID_RUN_TESTS);
    ASSERT_TRUE(yieldUntil([this] {
        return listed(umtEndProject) > 0 && !runner->scriptThread.running() && drained();
    }, std::chrono::seconds(120)));
    ASSERT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    ASSERT_EQ(listed(umtError), 0) << texts(umtError);
    launched = Omrel::VQS::getVqsProcessPid(runner->getFlexModule()->launchedApp);
    ASSERT_GT(launched, 0);

    kill(static_cast<pid_t>(launched), SIGTERM);
    ASSERT_TRUE(yieldUntil([this] { return runner->getState() == VqRunnerBase::stProjectSet && drained(); }));
    EXPECT_EQ(texts(umtError), lostError.utf8_string() + "\n");
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    saveScreenshot(frame, "OwnApplicationLoss.UserClosedIt");
}

} // namespace
