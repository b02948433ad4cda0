// Recording from the application Launch Application started: the simulated user acts once recording
// starts, and the recorded statements land in the selected editor above the line that holds the caret.
#include "gui/run_fixture.h"
#include "runner/flexmodule.h"
#include "simapp/simapp_project.h"
#include "support/process_gone.h"
#include "vqs/vqsprocess.h"

#include <signal.h>

#include <fstream>
#include <string>

namespace {

class RecordingFromTheLaunchedApplication : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        runner->modules.push_back(new VqRunnerFlex);
    }
    void TearDown() override
    {
        RunTest::TearDown();
        // A failed test may leave the application behind: it goes with the test.
        if (launched > 0 && !isGone(launched))
            kill(static_cast<pid_t>(launched), SIGKILL);
    }

    // The project launches vqsimapp, whose user plays the steps file; the file is read at each launch.
    void writeProject(const std::string& script)
    {
        app.writeProject(std::string(VQSIMAPP_PATH) + " --user " + (app.dir / "steps").string(), script);
    }
    void writeSteps(const std::string& steps) { std::ofstream(app.dir / "steps") << steps; }

    // Launch Application, until the agent is in and recording can start.
    void launch()
    {
        ASSERT_TRUE(enabled(ID_LAUNCH));
        command(ID_LAUNCH);
        launched = Omrel::VQS::getVqsProcessPid(runner->getFlexModule()->launchedApp);
        ASSERT_GT(launched, 0);
        // The agent is accepted, and its messages read, on the toolkit's whole loop, which has not run since.
        EXPECT_FALSE(enabled(ID_START_RECORD));
        ASSERT_TRUE(yieldUntil([&] { return enabled(ID_START_RECORD); }, std::chrono::seconds(60)));
    }

    void terminate()
    {
        command(ID_TERMINATE);
        EXPECT_TRUE(yieldUntil([&] { return isGone(launched); }, std::chrono::seconds(60)));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    }

    simapptest::BatchProject app;
    long launched = 0;
};

TEST_F(RecordingFromTheLaunchedApplication, TheRecordedTextLandsInTheSelectedEditor)
{
    writeSteps("action Login/userName input \"bob\"\nverify Login/userName text\n");
    writeProject("first();\nlast();\n");
    ASSERT_TRUE(frame->openProject((app.dir / "p.vqp").string(), true, false));
    VqScriptView* view = frame->openScriptView((app.dir / "s.vqs").string(), true);
    ASSERT_NE(view, nullptr);
    view->GotoLine(1);

    EXPECT_FALSE(enabled(ID_START_RECORD));
    launch();
    command(ID_START_RECORD);
    EXPECT_TRUE(yieldUntil([&] { return view->GetText().Contains("verifyEqual"); }, std::chrono::seconds(60)))
        << view->GetText();
    EXPECT_TRUE(enabled(ID_STOP_RECORD));
    command(ID_STOP_RECORD);
    EXPECT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
    // A check's text ends its own line, so the line opened for it stays empty below it; the caret
    // stays on the line that held it.
    EXPECT_EQ(view->GetText().ToStdString(),
              "first();\n"
              "LoginForm(\"Login\")->FlexTextInput(\"userName\")=>input(\"bob\");\r\n"
              "verifyEqual(LoginForm(\"Login\")->FlexTextInput(\"userName\")=>text,\"bob\");\r\n"
              "\r\n"
              "last();\n");
    int column = -1;
    EXPECT_EQ(view->GetCurLine(&column), "last();\n");
    EXPECT_EQ(column, 0);
    saveScreenshot(frame, "recording_selected_editor");
    terminate();
}

} // namespace
