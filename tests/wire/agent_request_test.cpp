// A script's request through the messenger: the payload encoded, the reply decoded, and the requests
// that end without an answer to read.

#include "messenger_fixture.h"
#include "runner/agentrequest.h"
#include "vqagentcmd.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsobject.h"
#include "vqs/vqssignals.h"

#include <future>

namespace {

using namespace wiretest;
using Omrel::VQS::VqsAgentConnection;
using Omrel::VQS::VqsAgentMessage;
using Omrel::VQS::VqsValue;

class AgentRequestTest : public MessengerTest {
protected:
    // Runs the request on a thread of its own while the loop is pumped; the result, or -1 for a script error.
    int request(const VqsAgentMessage& message, int32_t timeoutMs)
    {
        std::future<int> result = std::async(std::launch::async, [&] {
            try {
                return static_cast<int>(sendAgentRequest(*messenger, message, reply, timeoutMs));
            } catch (const Omrel::VQS::VqsThrowSignal& error) {
                scriptError = error.message;
                return -1;
            }
        });
        EXPECT_TRUE(pumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              std::chrono::seconds(20)));
        return result.get();
    }
    // Answers the next request the agent reads with the code and payload, from a thread of its own.
    std::thread answer(int32_t cmd, const Bytes& payload)
    {
        EXPECT_TRUE(agentSends({}));
        return std::thread([this, cmd, payload] {
            Bytes in;
            unsigned char buffer[4096];
            while (in.size() < 12 || in.size() < 4 + getWord(in.data())) {
                const ssize_t n = recv(peer->fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                in.insert(in.end(), buffer, buffer + n);
            }
            asked = Bytes(in.begin() + 12, in.begin() + 4 + getWord(in.data()));
            const Bytes reply = frame(getWord(in.data() + 4), cmd, payload);
            ::send(peer->fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        });
    }

    VqsAgentMessage reply;
    std::wstring scriptError;
    Bytes asked;
};

TEST_F(AgentRequestTest, ThePayloadIsEncodedAndTheReplyDecoded)
{
    const VqsValue payload = Omrel::VQS::VqsObjectClass::constructorFuncImp();
    payload.setProperty(nullptr, L"method", VqsValue(L"click"));
    // {a:1} as the agent writes it
    std::thread agent = answer(acReplyOk, {0x0A, 0x0B, 0x01, 0x03, 0x61, 0x04, 0x01, 0x01});
    EXPECT_EQ(request({acCallMethod, payload}, 30000), VqsAgentConnection::srReplied);
    agent.join();
    EXPECT_EQ(hex(asked.data(), asked.size()),
              "0A 0B 0D 4F 62 6A 65 63 74 0D 6D 65 74 68 6F 64 06 0B 63 6C 69 63 6B 01");
    EXPECT_EQ(reply.command, acReplyOk);
    EXPECT_EQ(reply.payload.toPrintableString(2), L"{a:1}");
}

TEST_F(AgentRequestTest, AReplyWhosePayloadCannotBeReadFailsTheRequest)
{
    std::thread agent = answer(acReplyOk, {0x06, 0x00});
    EXPECT_EQ(request({acGetProperty, VqsValue()}, 30000), VqsAgentConnection::srMalformed);
    agent.join();
    EXPECT_TRUE(reply.payload.isEmpty());
}

// Regression: a malformed reply failed only its request and left the connection to an agent that no
// longer speaks the protocol; a batch run went on against it instead of ending as with a lost agent.
TEST_F(AgentRequestTest, AMalformedReplyClosesTheAgentConnection)
{
    // A string that claims more bytes than the payload holds.
    std::thread agent = answer(acReplyOk, {0x06, 0xBF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(request({acGetProperty, VqsValue()}, 30000), VqsAgentConnection::srMalformed);
    agent.join();
    EXPECT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
}

TEST_F(AgentRequestTest, AValueThatContainsItselfIsAScriptErrorAndNothingIsSent)
{
    const VqsValue cyclic = Omrel::VQS::VqsArrayImp::createFromVector({});
    cyclic.setProperty(nullptr, L"0", cyclic);
    EXPECT_EQ(request({acCallMethod, cyclic}, 30000), -1);
    EXPECT_EQ(scriptError, L"Value contains itself");
    VqMessage probe(acRunnerState);
    messenger->send(&probe);
    EXPECT_EQ(agentReceives(1).at(0).id, 1u);
    cyclic.deleteProperty(nullptr, L"0");
}

TEST_F(AgentRequestTest, RequestsWithoutAnAnswerPassTheirResultOn)
{
    EXPECT_EQ(request({acCallMethod, VqsValue()}, 50), VqsAgentConnection::srTimedOut);
    messenger->disableSendSync();
    EXPECT_EQ(request({acCallMethod, VqsValue()}, 30000), VqsAgentConnection::srCancelled);
}

} // namespace
