// vqsimapp's misbehaviours and its exit switch against Vanquil -b: each run ends with a clear
// message and the lost agent's exit code 7, in good time, and leaves no vqsimapp behind.

#include "simapp_project.h"

namespace {

using namespace simapptest;

const char* const readsTwice = "trace('first ' + FlexLabel('status')=>text);\n"
                               "trace('second ' + FlexLabel('status')=>text);\n";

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
    for (const Case& c : cases) {
        writeProject(VQSIMAPP_PATH " " + c.args, readsTwice);
        EXPECT_EQ(run(), 7) << c.args << "\n" << out();
        EXPECT_TRUE(printed("Agent connection accepted. Application id=vqsimapp\n")) << c.args;
        EXPECT_TRUE(printed(c.message)) << c.args << "\n" << out();
        // Whether the script was still running when the loss was handled ("Stopping script
        // execution.") depends on timing; the loss itself is reported in every case.
        EXPECT_TRUE(printed(lost)) << c.args << "\n" << out();
        EXPECT_LT(seconds, 30) << c.args;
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
// registers, sees it go. (Vanquil itself waits out its launch time-out: the run is cut short here.)
TEST_F(SimappProject, WrongPreambleIsClosedAtOnce)
{
    writeProject(VQSIMAPP_PATH " --hostile wrong-preamble", readsTwice);
    EXPECT_EQ(run("-t 3"), 8) << out();
    EXPECT_TRUE(printed("vqsimapp: the system closed the connection\n")) << out();
    EXPECT_FALSE(printed("Agent connection accepted"));
    EXPECT_TRUE(launchedGone());
}

} // namespace
