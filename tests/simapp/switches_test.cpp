// vqsimapp's command line: the switches through Vanquil -b, and what the program refuses by itself.

#include "simapp_project.h"

#include <cstdio>

namespace {

using namespace simapptest;

const char* const readsStatus = "verifyEqual(FlexLabel('status')=>text, '');\n"
                                "verifyEqual(FlexLabel('status')=>text, '');\n"
                                "verifyEqual(FlexLabel('status')=>text, '');\n";

// The program alone in the environment given to env, its output and error text together; the exit status.
int runAlone(const std::string& args, std::string& output, const std::string& environment = "-u VANQUIL_AGENT_PORT")
{
    const std::string command = "env " + environment + " timeout 20 " VQSIMAPP_PATH " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    output.clear();
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

} // namespace
