// vqsimapp's command line: the switches through Vanquil -b, and what the program refuses by itself.

#include "simapp_project.h"
#include "support/agent_port.h"

#include <poll.h>

#include <climits>

extern char** environ;

namespace {

using namespace simapptest;

const char* const readsStatus = "verifyEqual(FlexLabel('status')=>text, '');\n"
                                "verifyEqual(FlexLabel('status')=>text, '');\n"
                                "verifyEqual(FlexLabel('status')=>text, '');\n";

TEST_F(SimappProject, ApplicationIdIsTheOneRegistered)
{
    writeProject(VQSIMAPP_PATH " --app-id shop-7", readsStatus);
    EXPECT_EQ(run(), 0) << out();
    EXPECT_TRUE(printed("Agent connection accepted. Application id=shop-7\n")) << out();
    EXPECT_TRUE(launchedGone());
}

// The launch passes the port on the command line and takes the variable away: without --port the
// program would knock at the standard port.
TEST_F(SimappProject, PortOnTheCommandLineWinsOverTheVariable)
{
    const std::string port = std::getenv("VANQUIL_AGENT_PORT");
    writeProject("env VANQUIL_AGENT_PORT=2178 " VQSIMAPP_PATH " --port " + port, readsStatus);
    EXPECT_EQ(run(), 0) << out();
    EXPECT_TRUE(printed("Agent connection accepted. Application id=vqsimapp\n")) << out();
}

// Three answers each held back for a second: the run cannot be over sooner.
TEST_F(SimappProject, EveryAnswerIsDelayed)
{
    writeProject(VQSIMAPP_PATH " --delay-ms 1000", readsStatus);
    EXPECT_EQ(run(), 0) << out();
    EXPECT_GE(seconds, 3.0);
    EXPECT_TRUE(launchedGone());
}

// Refused, it never registers, and the run waits on for its launch time-out: the time limit cuts it
// short, once a slow build has had the time to start the program and refuse it.
TEST_F(SimappProject, ProtocolVersionIsTheOneSent)
{
    writeProject(VQSIMAPP_PATH " --protocol-version 4", readsStatus);
    EXPECT_EQ(run("-t 20"), 8) << out();
    EXPECT_TRUE(printed("Agent protocol version mismatch (expected 5, received 4). Recompile application. "
                        "Connection refused.\n"))
        << out();
    EXPECT_TRUE(printed("vqsimapp: the system closed the connection without accepting it (protocol version 4, "
                        "application id 'vqsimapp')\n"))
        << out();
    EXPECT_TRUE(launchedGone());
}

// Never registering, it would hold the run for the launch time-out: the time limit cuts it short,
// and the run's end takes the program with it.
TEST_F(SimappProject, NeverConnectingLeavesTheRunWaiting)
{
    writeProject(VQSIMAPP_PATH " --never-connect", readsStatus);
    EXPECT_EQ(run("-t 2"), 8) << out();
    EXPECT_TRUE(printed("Waiting for connection from agent to run.\n")) << out();
    EXPECT_FALSE(printed("Agent connection accepted")) << out();
    EXPECT_TRUE(launchedGone());
}

TEST(SimappCommandLine, WhatItCannotTakeEndsWithStatusTwo)
{
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--bogus", "vqsimapp: unknown option '--bogus'"},
        {"stray", "vqsimapp: unexpected argument 'stray'"},
        {"--port", "vqsimapp: option '--port' needs a value"},
        {"--port 0", "vqsimapp: --port must be a port number from 1 to 65535, not '0'"},
        {"--port 65536", "vqsimapp: --port must be a port number from 1 to 65535, not '65536'"},
        {"--port 80x", "vqsimapp: --port must be a port number from 1 to 65535, not '80x'"},
        {"--exit-after 0", "vqsimapp: --exit-after must be a number from 1 up, not '0'"},
        {"--delay-ms -5", "vqsimapp: --delay-ms must be a number of milliseconds from 0 to 3600000, not '-5'"},
        {"--protocol-version five", "vqsimapp: --protocol-version must be a whole number, not 'five'"},
        {"--hostile rude", "vqsimapp: unknown hostile mode 'rude'"},
        {"--class-count -1", "vqsimapp: --class-count must be a number from 0 to 1000000, not '-1'"},
        {"--class-size 1M", "vqsimapp: --class-size must be a number of bytes from 0 to 67108864, not '1M'"},
        {"--user /nonexistent/steps", "vqsimapp: /nonexistent/steps: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(runAlone(c.args, output), 2) << c.args;
        EXPECT_EQ(output.rfind(c.message, 0), 0u) << c.args << "\n" << output;
    }
    std::string output;
    EXPECT_EQ(runAlone("--help", output), 0);
    EXPECT_NE(output.find("--hostile MODE"), std::string::npos) << output;
    // The user file's format, for a tester who drives recording with it.
    for (const char* step : {"record on | record off", "action PATH METHOD [ARG ...]", "verify PATH PROPERTY",
                             "tabular PATH [FIRST LAST]", "Login/userName"})
        EXPECT_NE(output.find(step), std::string::npos) << step << "\n" << output;
}

TEST(SimappCommandLine, UserFileThatCannotBePlayedIsRefusedWithItsLine)
{
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"record maybe\n", ":1: 'record' takes 'on' or 'off'"},
        {"# steps\n\naction\n", ":3: 'action' needs the path of a component"},
        {"action Login/userName\n", ":1: 'action' needs a method"},
        {"action Login/userName input \"alice\n", ":1: unterminated quoted text"},
        {"action Login/userName input alice\n", ":1: 'alice' is no quoted text, number, true, false or null"},
        {"verify Login/status\n", ":1: 'verify' needs at least one property"},
        {"tabular Login/users 2\n", ":1: 'tabular' takes no rows, or a first and a last row number"},
        {"tabular Login/users 2 1\n", ":1: 'tabular' takes no rows, or a first and a last row number"},
        {"click Login/Login\n", ":1: unknown step 'click'"},
        {"record on\naction Login/nobody click\n", ":2: no component 'Login/nobody'"},
    };
    const TempDir temp;
    const std::string file = (temp.path / "steps").string();
    for (const Case& c : cases) {
        std::ofstream(file) << c.text;
        std::string output;
        EXPECT_EQ(runAlone("--user " + file, output), 2) << c.text;
        EXPECT_EQ(output, "vqsimapp: " + file + c.reason + "\n") << c.text;
    }
}

TEST(SimappCommandLine, BadPortVariableIsRefusedAsVanquilRefusesIt)
{
    std::string output;
    EXPECT_EQ(runAlone("", output, "VANQUIL_AGENT_PORT=1023"), 2);
    EXPECT_NE(output.find("VANQUIL_AGENT_PORT must be a port number from 1024 to 65535, not \"1023\"."),
              std::string::npos)
        << output;
}

TEST(SimappCommandLine, NobodyListeningIsAClearFailure)
{
    std::string output;
    // A port nothing listens on: this process's own, with no server open.
    EXPECT_EQ(runAlone("--port " + std::string(std::getenv("VANQUIL_AGENT_PORT")), output), 1);
    EXPECT_NE(output.find("vqsimapp: cannot connect to 127.0.0.1:"), std::string::npos) << output;
    EXPECT_NE(output.find("Connection refused"), std::string::npos) << output;
}

// Regression: with the standard descriptors closed, the connection to the agent port took one of
// their numbers, and what the application says on standard error went into the connection.
TEST(SimappCommandLine, ClosedStandardDescriptorsAreNotTheConnection)
{
    const char* const port = std::getenv("VANQUIL_AGENT_PORT");
    const int server = listenOn(static_cast<unsigned short>(std::stoi(port)), INADDR_LOOPBACK);
    ASSERT_GE(server, 0);
    posix_spawn_file_actions_t closing;
    posix_spawn_file_actions_init(&closing);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        posix_spawn_file_actions_addclose(&closing, descriptor);
    const char* const argv[] = {VQSIMAPP_PATH, "--port", port, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VQSIMAPP_PATH, &closing, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&closing);
    pollfd waiting = {server, POLLIN, 0};
    EXPECT_EQ(poll(&waiting, 1, 60000), 1);
    const int connection = accept(server, nullptr, nullptr);
    EXPECT_GE(connection, 0);
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
        char target[PATH_MAX] = {};
        EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << descriptor;
        EXPECT_STREQ(target, "/dev/null") << descriptor;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(connection);
    close(server);
}

} // namespace
