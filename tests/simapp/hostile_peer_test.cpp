// vqsimapp's misbehaviours and its exit switch against Vanquil -b: each run ends with a clear
// message and the lost agent's exit code 7, without waiting out a request, and leaves no vqsimapp
// behind.

#include "simapp_project.h"

namespace {

using namespace simapptest;

const char* const readsTwice = "trace('first ' + FlexLabel('status')=>text);\n"
                               "trace('second ' + FlexLabel('status')=>text);\n";

const std::string lostAgent = "Unexpected Agent disconnection. Will terminate.\n";
const std::string malformedReply =
    "s.vqs(1) Cannot get property text, Malformed reply from Agent, connection closed\n";

struct BrokenProtocolCase {
    const char* name;
    std::string args;
    std::string message;
};

void PrintTo(const BrokenProtocolCase& c, std::ostream* os)
{
    *os << c.args;
}

const BrokenProtocolCase brokenProtocolCases[] = {
    {"ShortFrame", "--hostile short-frame", lostAgent},
    {"LongFrame", "--hostile long-frame", lostAgent},
    {"TruncatedFrame", "--hostile truncated-frame", lostAgent},
    {"MalformedReply", "--hostile malformed-reply", malformedReply},
    {"DeepReply", "--hostile deep-reply", malformedReply},
    {"Flood", "--hostile flood", lostAgent},
    {"DisconnectMidRequest", "--hostile disconnect-mid-request", lostAgent},
    {"ExitAfterTheFirstRequest", "--exit-after 1", lostAgent},
};

class RegisteredPeerThatBreaksTheProtocol : public SimappProject,
                                            public testing::WithParamInterface<BrokenProtocolCase> {};

// The script waits up to an hour for each answer: a loss left to the request's time-out, not the
// machine's speed, would hold the run past the limit on its length. Each case is a test of its own, as
// a busy sanitizer build takes minutes over the flood.
TEST_P(RegisteredPeerThatBreaksTheProtocol, EndsTheRunAsALostAgent)
{
    const BrokenProtocolCase& c = GetParam();
    runLimitSeconds = 250;
    writeProject(VQSIMAPP_PATH " " + c.args, "setWaitTimeout(3600000); " + std::string(readsTwice));
    EXPECT_EQ(run(), 7) << out();
    EXPECT_TRUE(printed("Agent connection accepted. Application id=vqsimapp\n"));
    EXPECT_TRUE(printed(c.message)) << out();
    // Whether the script was still running when the loss was handled ("Stopping script
    // execution.") depends on timing; the loss itself is reported in every case.
    EXPECT_TRUE(printed(lostAgent)) << out();
    EXPECT_TRUE(launchedGone());
}

INSTANTIATE_TEST_SUITE_P(Peers, RegisteredPeerThatBreaksTheProtocol, testing::ValuesIn(brokenProtocolCases),
                         [](const testing::TestParamInfo<BrokenProtocolCase>& info) { return info.param.name; });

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
