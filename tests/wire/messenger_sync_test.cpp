// Synchronous requests: answered, timed out, cancelled before and during the wait, released when
// the connection closes, and the races between an answer, a time-out and a cancel.

#include "messenger_fixture.h"
#include "vqagentcmd.h"

#include <poll.h>

#include <random>

namespace {

using namespace wiretest;

// Each test plays both ends: a SyncRequest blocks in the messenger while the test acts as the
// agent and pumps events. These helpers answer the next frame and wait for the request's end.
class SendSyncTest : public MessengerTest {
protected:
    // The request the agent reads next, answered with the code and payload.
    AgentFrame answerNext(int32_t cmd, const Bytes& payload)
    {
        // ASSERT_EQ cannot stand in a function that returns a value, so a missing frame is only
        // recorded here; at(0) then throws, which ends the test instead of reading past the end.
        const std::vector<AgentFrame> frames = agentReceives(1);
        EXPECT_EQ(frames.size(), 1u);
        EXPECT_TRUE(agentSends(frame(frames.at(0).id, cmd, payload)));
        return frames.at(0);
    }
    bool finishes(const SyncRequest& request)
    {
        // Tests assert this before they look at the result and the reply, which belong to the
        // running request until then.
        return pumpUntil([&] { return request.finished(); });
    }
};

TEST_F(SendSyncTest, TheAnswerIsCopiedIntoTheReply)
{
    const SyncRequest request(messenger, acCallMethod, 30000);
    const AgentFrame asked = answerNext(acReplyOk, {0x04, 0x05});
    EXPECT_EQ(asked.cmd, acCallMethod);
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssAnswered);
    EXPECT_EQ(describe(request.reply), "768 1 [04 05]");
    // Its entry is gone: the same id again is an unsolicited message.
    ASSERT_TRUE(agentSends(frame(1, acReplyOk)));
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<std::string>{"768 1 []"});
}

TEST_F(SendSyncTest, ALateAnswerReachesTheDefaultHandler)
{
    const SyncRequest request(messenger, acGetProperty, 100);
    // The agent reads the request but stays silent, so the time-out of 100 runs out; the id read
    // here addresses the late answer.
    const std::vector<AgentFrame> asked = agentReceives(1);
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssTimedOut);
    // A time-out leaves the reply untouched. The last test relies on this to tell a clean time-out
    // from a half-delivered answer.
    EXPECT_EQ(request.reply.cmd, 0);
    ASSERT_TRUE(agentSends(frame(asked.at(0).id, acReplyOk)));
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<std::string>{"768 1 []"});
}

TEST_F(SendSyncTest, DisabledItReturnsThreeWithoutSendingUntilEnabledAgain)
{
    messenger->disableSendSync();
    {
        const SyncRequest request(messenger, acCallMethod, 30000);
        ASSERT_TRUE(finishes(request));
        EXPECT_EQ(request.result.load(), VqMessenger::ssCancelled);
    }
    // Nothing went out and no id was used.
    VqMessage probe(acRunnerState);
    messenger->send(&probe);
    const std::vector<AgentFrame> frames = agentReceives(1);
    // Had the cancelled request been sent, its acCallMethod would arrive first; had it only taken
    // an id, the probe would carry 3, as the messenger's ids go up by two.
    EXPECT_EQ(frames.at(0).cmd, acRunnerState);
    EXPECT_EQ(frames.at(0).id, 1u);

    messenger->enableSendSync();
    const SyncRequest request(messenger, acCallMethod, 30000);
    answerNext(acReplyOk, {});
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssAnswered);
}

TEST_F(SendSyncTest, DisablingWakesAWaitingRequestAtOnce)
{
    const SyncRequest request(messenger, acCallMethod, 60000);
    // Waiting for the frame makes sure that the request is already sent, so the cancel meets the
    // wait and not the start.
    agentReceives(1);
    messenger->disableSendSync();
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssCancelled);
}

TEST_F(SendSyncTest, DisconnectReleasesAWaitingRequestAtOnce)
{
    const SyncRequest request(messenger, acCallMethod, 60000);
    agentReceives(1);
    messenger->disconnect();
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssCancelled);
}

TEST_F(SendSyncTest, AfterADisconnectARequestEndsAtOnce)
{
    messenger->disconnect();
    // With requests enabled again, only the closed connection can be the reason for the cancel.
    messenger->enableSendSync();
    const SyncRequest request(messenger, acCallMethod, 60000);
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssCancelled);
    // The request is turned away before it is given an id.
    EXPECT_EQ(request.request.id, 0u);
}

TEST_F(SendSyncTest, APeerThatClosesReleasesAWaitingRequest)
{
    const SyncRequest request(messenger, acCallMethod, 60000);
    agentReceives(1);
    // Shutting down both directions ends the stream for the messenger while the descriptor stays
    // open for the peer object.
    shutdown(peer->fd, SHUT_RDWR);
    ASSERT_TRUE(finishes(request));
    EXPECT_EQ(request.result.load(), VqMessenger::ssCancelled);
}

TEST_F(SendSyncTest, WithoutARequestOrReplyItFails)
{
    VqMessage message(acCallMethod);
    EXPECT_EQ(messenger->sendSync(nullptr, &message, 10), VqMessenger::ssFailed);
    EXPECT_EQ(messenger->sendSync(&message, nullptr, 10), VqMessenger::ssFailed);
    // The second call passes this message as the request, so id 0 shows that the missing reply is
    // noticed before an id is taken.
    EXPECT_EQ(message.id, 0u);
}

TEST_F(SendSyncTest, ADisableThatRacesTheRequestIsNeverMissed)
{
    // The fixed seed repeats the same delays in each run, though thread timing still varies.
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        // The round before left requests disabled.
        messenger->enableSendSync();
        const SyncRequest request(messenger, acCallMethod, 60000);
        // Spread the disable over the request's start, so that it falls between its steps now and then.
        const auto spin = std::chrono::nanoseconds(std::uniform_int_distribution<int>(0, 50000)(random));
        // The delay is at most 50 microseconds, which a sleep could easily overshoot, so the loop
        // spins on the clock.
        for (const auto until = std::chrono::steady_clock::now() + spin; std::chrono::steady_clock::now() < until;) {
        }
        messenger->disableSendSync();
        // A cancel needs no event: the request ends on its own thread.
        ASSERT_TRUE(waitUntil([&] { return request.finished(); })) << "round " << i;
        ASSERT_EQ(request.result.load(), VqMessenger::ssCancelled) << "round " << i;
    }
}

// The agent on a thread of its own: each request answered at once with 768 and its id as payload.
class EchoAgent {
public:
    explicit EchoAgent(int fd) : fd(fd), thread([this] { run(); }) {}
    ~EchoAgent()
    {
        // The thread looks at this flag between polls, so an idle agent ends after about 10
        // milliseconds.
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        Bytes in;
        unsigned char buffer[4096];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            // One read may bring part of a frame or several frames, so bytes gather here until a
            // frame is whole.
            in.insert(in.end(), buffer, buffer + n);
            // The first word counts the bytes behind itself: with 12 in it the frame takes 16
            // bytes. The size is checked first so that both words read here are present.
            while (in.size() >= 12 && in.size() >= 4 + getWord(in.data())) {
                const uint32_t id = getWord(in.data() + 4);
                in.erase(in.begin(), in.begin() + 4 + getWord(in.data()));
                // The mask keeps the id's low seven bits, so id 131 gives the byte 3; the test
                // computes the same byte for its expected text.
                const Bytes answer = frame(id, acReplyOk, {0x04, static_cast<unsigned char>(id & 0x7F)});
                // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would
                // end the whole test program.
                if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
                    return;
            }
        }
    }

    const int fd;
    std::atomic<bool> stop{false};
    // Declared last because members are initialised in this order: run() uses fd and stop as soon
    // as the thread starts.
    std::thread thread;
};

TEST_F(SendSyncTest, EveryAnswerIsReturnedOrHandedToTheDefaultHandler)
{
    ASSERT_TRUE(agentSends({}));
    const EchoAgent agent(peer->fd);
    constexpr int rounds = 1000;
    // The script thread alone fills both lists; the test reads them after the join.
    std::vector<std::string> timedOut;
    std::vector<std::string> wrong;
    std::atomic<bool> done{false};
    std::thread script([&] {
        for (int i = 0; i < rounds; ++i) {
            VqMessage request(acCallMethod);
            // A fresh reply each round, so that a cmd of 0 means nothing was written into it.
            VqMessage reply(0);
            // Time-outs about as long as the answer takes, so that some end just as it arrives.
            const VqMessenger::SyncResult result = messenger->sendSync(&request, &reply, i % 4);
            const unsigned char low = request.id & 0x7F;
            const std::string expected = "768 " + std::to_string(request.id) + " [04 " + hex(&low, 1) + "]";
            // For id 3 the expected text is "768 3 [04 03]". A time-out that still filled the
            // reply counts as wrong.
            if (result == VqMessenger::ssTimedOut && reply.cmd == 0)
                timedOut.push_back(expected);
            else if (result != VqMessenger::ssAnswered || describe(reply) != expected)
                wrong.push_back(expected + " got " + std::to_string(result) + " " + describe(reply));
        }
        done = true;
    });
    const bool finished = pumpUntil([&] { return done.load(); }, std::chrono::seconds(60));
    // Joined before the assertion, which may return: destroying a joinable thread would terminate
    // the program.
    script.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // Every answer that came too late reaches the default handler: none is lost.
    ASSERT_TRUE(pumpUntil([&] { return handled.size() >= timedOut.size(); }));
    // Requests go out one at a time, so late answers keep their order; one delivered twice, or
    // also returned to its caller, would show up as a difference.
    EXPECT_EQ(handled, timedOut);
}

} // namespace
