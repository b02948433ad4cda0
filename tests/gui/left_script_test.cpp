// A script that a stop left to end on its own, as a read from a device that waits for data is: while
// it runs, every command that would start a script or change the project is refused with one message,
// typing and saving ask nothing, and the program still closes; once it has ended, a run works again.
#include "gui/kept_analysis.h"
#include "gui/script_edits_fixture.h"
#include "runner/flexmodule.h"
#include "support/held_script.h"
#include "support/test_agent.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Omrel::VQS::vqsSourceProvider;

const wxString refusal = "The script that did not stop in time is still running: no run can start and no project "
                         "can be opened or closed until it ends.|Message";

// The descriptor of a pseudo-terminal's master that a thread of this process waits to read from.
std::optional<int> terminalBeingRead()
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream syscall(task.path() / "syscall");
        long number = -1;
        std::string fdText;
        if (!(syscall >> number >> fdText) || number != SYS_read)
            continue;
        const int fd = static_cast<int>(std::strtol(fdText.c_str(), nullptr, 16));
        if (fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error) == "/dev/ptmx")
            return fd;
    }
    return std::nullopt;
}

// Once a thread waits to read from a terminal's master, gives it one byte through its slave: the one
// way that read ends.
bool endTerminalRead()
{
    std::optional<int> master;
    if (!runEventsUntil([&] { return (master = terminalBeingRead()).has_value(); }))
        return false;
    const char* slaveName = unlockpt(*master) == 0 ? ptsname(*master) : nullptr;
    const int slave = slaveName ? open(slaveName, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    const bool written = slave >= 0 && write(slave, "x", 1) == 1;
    if (slave >= 0)
        close(slave);
    return written;
}

class LeftScriptTest : public ScriptEditsTest {
protected:
    void SetUp() override
    {
        ScriptEditsTest::SetUp();
        runner->modules.push_back(new VqRunnerFlex);
        // Only the stop that gives up need not take its full time here.
        runner->scriptStopTimeout = 100;
        prefs.autoSaveOnRun = false;
        editPrefs.autoCheckSyntax = false;
        editPrefs.autoCodeComplete = false;
        openProject({{"held.vqs", L"trace('before');\nnew Held().hold();\ntrace('after');\n"}});
        view = frame->openScriptView(scriptPath("held.vqs"), true);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The runner's end joins the script thread.
        if (gate)
            gate->release();
        ScriptEditsTest::TearDown();
    }

    // Runs the project until its script holds, and stops it: the stop gives up on it.
    void leaveScriptRunning()
    {
        gate = std::make_unique<Gate>();
        heldGate = gate.get();
        command(ID_RUN_WITHOUT_DEBUG);
        ASSERT_TRUE(gate->waitUntilHeld());
        command(ID_STOP_TESTS);
        ASSERT_TRUE(runner->scriptThread.leftRunning());
        ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    }

    // Lets the script go; it ends at its next statement, and a run goes as ever.
    void endScriptAndRunAgain(const std::string& row)
    {
        gate->release();
        ASSERT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); })) << row;
        EXPECT_EQ(listed(umtTrace, "after"), 0) << row;
        command(ID_RUN_WITHOUT_DEBUG);
        ASSERT_TRUE(waitForProjectEnd()) << row;
        EXPECT_EQ(listed(umtTrace, "after"), 1) << row;
        EXPECT_EQ(listed(umtVerification, "1 script(s) succeeded"), 1) << row;
    }

    long listed(UsrMsgType type, const wxString& text) const
    {
        return std::count_if(frame->userMessages.begin(), frame->userMessages.end(),
                             [&](const VqUserMessage* m) { return m->type == type && m->text == text; });
    }

    VqScriptView* view = nullptr;
    std::unique_ptr<Gate> gate;
};

TEST_F(LeftScriptTest, EveryCommandThatWouldStartAScriptOrChangeTheProjectIsRefusedUntilItEnds)
{
    const std::string other = (projectDir / "other.vqp").string();
    {
        VqProject project;
        project.create();
        ASSERT_TRUE(project.save(other));
    }
    struct Row {
        const char* name;
        std::function<void()> commands;
        int refusals;
    };
    std::unique_ptr<TestAgent> agent;
    const Row rows[] = {
        {"Run Tests", [this] { command(ID_RUN_TESTS); }, 1},
        {"Run Without Debugging", [this] { command(ID_RUN_WITHOUT_DEBUG); }, 1},
        {"Step Into", [this] { command(ID_STEP_INTO); }, 1},
        // Launch starts no script; a run asked for after it would wait for the agent, and start with it.
        {"Run Tests and Step Into after Launch Application, then the agent",
         [&] {
             frame->project->options()->waitForAgent(true);
             command(ID_LAUNCH);
             ASSERT_EQ(runner->getState(), VqRunnerBase::stLaunched);
             command(ID_RUN_TESTS);
             command(ID_STEP_INTO);
             EXPECT_EQ(runner->getState(), VqRunnerBase::stLaunched);
             agent = std::make_unique<TestAgent>(runner->getFlexModule()->getAgentPort());
             agent->connect(L"app");
             ASSERT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stConnectedIdle; }));
             frame->project->options()->waitForAgent(false);
         },
         2},
        {"New Project", [this] { command(ID_NEW_PROJECT); }, 1},
        {"a recent project",
         [&] {
             addToRecentList(frame->recentProjects, other);
             command(ID_MRU_PROJECT_FIRST);
         },
         1},
        {"Close All", [this] { command(ID_CLOSE_ALL); }, 1},
    };
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(leaveScriptRunning());
        VqProject* const project = frame->project;
        const unsigned starts = runner->scriptThread.startNumber();
        // A run's preparation gives the engine the pages' texts anew, even the same.
        const uint64_t revision = vqsSourceProvider.textRevision(scriptPath("held.vqs").ToStdWstring());
        const size_t pages = frame->scriptNotebook->GetPageCount();
        {
            BoxReply ok(wxID_OK);
            row.commands();
            EXPECT_TRUE(runEventsUntil([&] { return ok.count >= row.refusals && drained(); })) << row.name;
            EXPECT_EQ(ok.count, row.refusals) << row.name;
            EXPECT_EQ(ok.asked, refusal) << row.name;
        }
        EXPECT_EQ(runner->scriptThread.startNumber(), starts) << row.name;
        EXPECT_EQ(vqsSourceProvider.textRevision(scriptPath("held.vqs").ToStdWstring()), revision) << row.name;
        EXPECT_TRUE(runner->scriptThread.leftRunning()) << row.name;
        EXPECT_EQ(frame->project, project) << row.name;
        EXPECT_EQ(runner->projectProvider, frame->projectDP) << row.name;
        EXPECT_EQ(frame->scriptNotebook->GetPageCount(), pages) << row.name;
        if (&row == rows)
            saveScreenshot(frame, "left_script_run_refused");
        ASSERT_NO_FATAL_FAILURE(endScriptAndRunAgain(row.name));
        if (agent) {
            agent.reset();
            ASSERT_TRUE(yieldUntil([] { return runner->getState() == VqRunnerBase::stProjectSet; })) << row.name;
        }
    }
}

// As a user meets it: a script reads a terminal device, which no stop reaches, and is run again.
TEST_F(LeftScriptTest, RunAfterAStopThatGaveUpOnATerminalReadIsRefusedAndRunsOnceTheReadHasEnded)
{
    view->SetText("var f = new FileStream();\nf.open('/dev/ptmx', FileMode.READ);\nf.readByte();\ntrace('read');\n");
    command(wxID_SAVE);
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(runEventsUntil([] { return terminalBeingRead().has_value(); }));
    command(ID_STOP_TESTS);
    ASSERT_TRUE(runner->scriptThread.leftRunning());
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    EXPECT_EQ(listed(umtWarning, "The script did not stop in time; it is left to end on its own."), 1);
    {
        BoxReply ok(wxID_OK);
        command(ID_RUN_WITHOUT_DEBUG);
        EXPECT_TRUE(runEventsUntil([&] { return ok.count == 1 && drained(); }));
        EXPECT_EQ(ok.asked, refusal);
    }
    EXPECT_TRUE(runner->scriptThread.leftRunning());
    ASSERT_TRUE(endTerminalRead());
    ASSERT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }));
    EXPECT_EQ(listed(umtTrace, "read"), 0);

    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(endTerminalRead());
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(listed(umtTrace, "read"), 1);
    EXPECT_EQ(listed(umtVerification, "1 script(s) succeeded"), 1);
}

// Only a script that a stop left running keeps its project: one that stops goes with it, as ever.
TEST_F(LeftScriptTest, ANewProjectDuringARunStopsItAndOpens)
{
    view->SetText("while (true)\n    pause(20);\n");
    command(wxID_SAVE);
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(runEventsUntil([] { return runner->getState() == VqRunnerBase::stRunning; }));
    VqProject* const project = frame->project;
    {
        MessageBoxAnswer no(wxID_NO);
        command(ID_NEW_PROJECT);
        EXPECT_EQ(no.texts, std::vector<wxString>{"Project 'p' changed. Save ?"});
    }
    EXPECT_NE(frame->project, project);
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_EQ(runner->projectProvider, frame->projectDP);
}

TEST_F(LeftScriptTest, TypingAndSavingAskNothingAndTheEnginesCopyTakesThePageOnceTheScriptHasEnded)
{
    const KeptAnalysis analysis;
    ASSERT_NO_FATAL_FAILURE(leaveScriptRunning());
    const wxString name = VqMainView::getScriptName(view);
    const std::optional<std::string> engineBefore = engineText(name);
    ASSERT_TRUE(engineBefore);
    {
        BoxReply ok(wxID_OK);
        view->GotoPos(view->GetLength());
        for (const int key : {int{'/'}, int{'/'}, int{'A'}})
            press(view, key, wxMOD_NONE);
        command(wxID_SAVE);
        runPendingEvents();
        EXPECT_EQ(ok.count, 0) << ok.asked;
    }
    EXPECT_EQ(utf8(view->GetText()), "trace('before');\nnew Held().hold();\ntrace('after');\n//a");
    EXPECT_FALSE(view->GetModify());
    std::ifstream saved(scriptPath("held.vqs").ToStdString());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), utf8(view->GetText()));
    // The script may read its copy yet: it stays as the script knows it, and no analysis runs beside it.
    EXPECT_EQ(engineText(name), engineBefore);
    EXPECT_FALSE(analyseThread.start(name.wc_str(), 0));
    EXPECT_TRUE(runner->scriptThread.leftRunning());

    gate->release();
    ASSERT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }));
    {
        BoxReply ok(wxID_OK);
        press(view, 'B', wxMOD_NONE);
        runPendingEvents();
        EXPECT_EQ(ok.count, 0) << ok.asked;
    }
    EXPECT_EQ(engineText(name), utf8(view->GetText()));
    EXPECT_TRUE(analyseThread.start(name.wc_str(), 0));
    EXPECT_TRUE(runEventsUntil([] { return !analyseThread.isBusy(); }));
    // Edits go on reaching the copy, one by one.
    press(view, WXK_BACK, wxMOD_NONE);
    runPendingEvents();
    EXPECT_EQ(engineText(name), utf8(view->GetText()));
    command(ID_RUN_WITHOUT_DEBUG);
    ASSERT_TRUE(waitForProjectEnd());
    EXPECT_EQ(listed(umtTrace, "after"), 1);
}

TEST_F(LeftScriptTest, ExitClosesTheProgramAfterTheQuestionOfAnUnsavedPage)
{
    ASSERT_NO_FATAL_FAILURE(leaveScriptRunning());
    view->AppendText("//changed");
    MessageBoxAnswer no(wxID_NO);
    frame->Close();
    ASSERT_TRUE(runEventsUntil([] { return VqMainView::mainView == nullptr; }));
    frame = nullptr;
    EXPECT_EQ(no.texts, (std::vector<wxString>{"Save changes to '" + scriptPath("held.vqs") + "'?",
                                               "Project 'p' changed. Save ?"}));
    EXPECT_TRUE(runner->scriptThread.leftRunning());
    gate->release();
    EXPECT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }));
}

} // namespace
