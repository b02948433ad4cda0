// The batch runner's exit codes end to end: the demo and scripts of its own against the simulated
// application, which answers late, leaves or refuses as told.
#include "demo/demo_fixture.h"

#include <future>

namespace {

// One batch run: how the project is set up, further command-line arguments in limits, and the exit
// code and piece of standard output expected.
struct ExitCase {
    std::string what;
    std::string project;
    std::string simappArgs;
    bool closeBrowser;
    std::string script; // the project's scripts when empty
    std::string limits;
    int code;
    std::string printedText;
};

// The rows share one copy of the projects, and nothing puts back the scripts a row replaces, so
// the row that runs the demo's own scripts must stay ahead of the demo rows that bring a script.
// Reported line numbers count the include line put in front: a script's second line is reported as
// 3.
const ExitCase exitCases[] = {
    {"demo passes", "demo.vqp", "", true, "", "", 0, "4 script(s) succeeded\n0 script(s) failed\n"},
    {"failing project", "failing.vqp", "", true, "", "", 5, "0 script(s) succeeded\n1 script(s) failed\n"},
    {"agent leaves while a script waits for its answer", "demo.vqp", "--exit-after 2", true,
     "userName => setText(\"alice\");\npassword => setText(\"wonderland\");\n", "", 7,
     "scripts/only.vqs(3) Action failed: setText, Agent not connected\n"},
    {"agent leaves while a script waits for a condition", "demo.vqp", "--exit-after 5", true,
     "setWaitTimeout(60000);\nwaitfor (status => text) == \"never\";\n", "", 7,
     "scripts/only.vqs(3) Cannot get property text, Agent not connected\n"},
    {"time limit while an answer is late, application closed", "demo.vqp", "--delay-ms 10000", true,
     "trace(status => text);\n", "-t 2", 8, "Execution time out. Terminating..."},
    {"time limit while an answer is late, application left open", "demo.vqp", "--delay-ms 10000", false,
     "trace(status => text);\n", "-t 2", 8, "Execution time out. Terminating..."},
    {"refused actions reach the error limit", "demo.vqp", "", true,
     "setErrorMode(OP_ACTION, EM_NOTHROW);\n"
     "for (var i = 0; i < 5; i++)\n    form -> FlexButton(\"Missing\") => click();\n",
     "-e 2", 9, "Error limit exceed. Terminating..."},
};

} // namespace

TEST_F(DemoRun, BatchExitCodes)
{
    for (const ExitCase& c : exitCases) {
        // Set again for each row, so that arguments and closing do not carry over from the row
        // before.
        launchWith(c.project, c.simappArgs, c.closeBrowser);
        if (!c.script.empty())
            onlyScript(c.project, c.script);
        EXPECT_EQ(run("-b -p " + c.project + " -r " + c.limits), c.code) << c.what << "\n" << out();
        EXPECT_TRUE(printed(c.printedText)) << c.what << "\n" << out();
        // The rows share the application id too, so a process left over would be counted against
        // the next row.
        EXPECT_TRUE(simappsGone()) << c.what;
    }
}

TEST_F(DemoRun, AgentLostBetweenRequestsEndsWithAgentLost)
{
    onlyScript("demo.vqp", "userName => setText(\"alice\");\nfilePutContents(\"between\", \"\");\npause(60000);\n"
                           "trace(\"pause ended\");\n");
    // The call blocks until the program ends, so it gets a thread of its own while this one
    // watches and kills. Should the next check fail, the future's destructor still waits for the
    // run, which the command's 150-second timeout bounds.
    std::future<int> code = std::async(std::launch::async, [this] { return run("-b -p demo.vqp -r"); });
    // The script writes this file after its setText, so the kill falls into the pause, when no
    // request is waiting for an answer.
    ASSERT_TRUE(becomesTrue([this] { return std::filesystem::exists(project / "between"); })) << out();
    for (long pid : simapps())
        kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_EQ(code.get(), 7) << out();
    EXPECT_TRUE(printed("Unexpected Agent disconnection. Will terminate.")) << out();
    EXPECT_FALSE(printed("pause ended")) << out();
}

// Takes the runner's full launch time-out (a minute): the refused agent never registers.
TEST_F(DemoRun, OldProtocolVersionIsRefusedThenTheLaunchTimesOut)
{
    launchWith("demo.vqp", "--protocol-version 4");
    EXPECT_EQ(run("-b -p demo.vqp -r"), 6) << out();
    EXPECT_TRUE(printed("Agent protocol version mismatch (expected 5, received 4). Recompile application. "
                        "Connection refused.\n"))
        << out();
    EXPECT_TRUE(printed("Time out waiting for connection from agent. Terminating...")) << out();
    // The refusal must come before any script begins.
    EXPECT_FALSE(printed("Starting script")) << out();
    EXPECT_TRUE(simappsGone());
}
