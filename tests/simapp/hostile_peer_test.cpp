// vqsimapp's misbehaviours and its exit switch against Vanquil -b: each run ends with a clear
// message and the lost agent's exit code 7, without waiting out a request, and leaves no vqsimapp
// behind.

#include "simapp_project.h"

namespace {

using namespace simapptest;

const char* const readsTwice = "trace('first ' + FlexLabel('status')=>text);\n"
                               "trace('second ' + FlexLabel('status')=>text);\n";

// The script waits up to an hour for each answer: a loss that left the request to its time-out,
// not the machine's speed, would hold the run past the limit on its length.
TEST_F(SimappProject, RegisteredPeerThatBreaksTheProtocolEndsTheRunAsALostAgent)
{
    struct Case {
        std::string args;
        std::string message;
    };
    const std::string lost = "Unexpected Agent disconnection. Will terminate.\n";
    const std::string malformed = "s.vqs(1) Cannot get property text, Malformed reply from Agent, connection closed\n";
    const Case cases[] = {
        {"--hostile short-frame", lost},
        {"--hostile long-frame", lost},
        {"--hostile truncated-frame", lost},
        {"--hostile malformed-reply", malformed},
        {"--hostile deep-reply", malformed},
        {"--hostile flood", lost},
        {"--hostile disconnect-mid-request", lost},
        {"--exit-after 1", lost},
    };
    std::string script = "setWaitTimeout(3600000); ";
    script += readsTwice;
    for (const Case& c : cases) {
        writeProject(VQSIMAPP_PATH " " + c.args, script);
        EXPECT_EQ(run(), 7) << c.args << "\n" << out();
        EXPECT_TRUE(printed("Agent connection accepted. Application id=vqsimapp\n")) << c.args;
        EXPECT_TRUE(printed(c.message)) << c.args << "\n" << out();
        // Whether the script was still running when the loss was handled ("Stopping script
        // execution.") depends on timing; the loss itself is reported in every case.
        EXPECT_TRUE(printed(lost)) << c.args << "\n" << out();
        EXPECT_TRUE(launchedGone()) << c.args;
    }
}

TEST_F(SimappProject, ExitAfterTheSecondRequestAnswersTheFirst)
{
    writeProject(VQSIMAPP_PATH " --exit-after 2", readsTwice);
    EXPECT_EQ(run(), 7) << out();
    EXPECT_TRUE(printed("s.vqs(1) first \n")) << out();
    EXPECT_TRUE(printed("s.vqs(2) Cannot get property text, Agent not connected\n")) << out();
    EXPECT_TRUE(launchedGone());
}

// The system closes a connection that opens with anything but '#' at once; the peer, which never
// registers, sees it go before the run ends. (Vanquil itself waits out its launch time-out: the time
// limit cuts the run short, leaving a slow build the time to start the peer.)
TEST_F(SimappProject, WrongPreambleIsClosedAtOnce)
{
    writeProject(VQSIMAPP_PATH " --hostile wrong-preamble", readsTwice);
    EXPECT_EQ(run("-t 20"), 8) << out();
    const size_t closed = out().find("vqsimapp: the system closed the connection\n");
    ASSERT_NE(closed, std::string::npos) << out();
    EXPECT_LT(closed, out().find("Execution time out. Terminating...")) << out();
    EXPECT_FALSE(printed("Agent connection accepted"));
    EXPECT_TRUE(launchedGone());
}

} // namespace
