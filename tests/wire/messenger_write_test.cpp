// Frames sent from other threads and from the main thread on one socket: a frame the socket takes in
// part, the frames queued behind it, and a close that races the sending.

#include "messenger_fixture.h"
#include "vqagentcmd.h"

#include <algorithm>

namespace {

using namespace wiretest;

// More than a loopback socket's send and receive buffers hold together: the socket takes it in part.
constexpr size_t partlyTaken = 32 * 1024 * 1024;

struct Write {
    bool fromMainThread;
    size_t size;
};

struct WriteOrderCase {
    const char* name;
    std::vector<Write> writes;
};

void PrintTo(const WriteOrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class WriteOrderTest : public MessengerTest, public testing::WithParamInterface<WriteOrderCase> {};

// The agent reads nothing until every frame is handed over, so each later frame finds the one before
// it still queued.
TEST_P(WriteOrderTest, FramesArriveWholeAndInOrder)
{
    const std::vector<Write>& writes = GetParam().writes;
    for (size_t i = 0; i < writes.size(); ++i) {
        const Bytes payload(writes[i].size, static_cast<unsigned char>(0x10 + i));
        const auto sendIt = [&] {
            VqMessage m(0, acCallMethod, payload.data(), static_cast<int32_t>(payload.size()));
            messenger->send(&m);
        };
        if (writes[i].fromMainThread)
            sendIt();
        else
            std::thread(sendIt).join();
    }
    const std::vector<AgentFrame> frames = agentReceives(writes.size());
    ASSERT_EQ(frames.size(), writes.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].id, 1 + 2 * i);
        EXPECT_EQ(frames[i].payload, Bytes(writes[i].size, static_cast<unsigned char>(0x10 + i)));
    }
    EXPECT_TRUE(peer->received.empty());
    EXPECT_EQ(messenger->getState(), VqMessenger::stConnected);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteOrderTest,
    testing::Values(WriteOrderCase{"AFrameFromAnotherThreadTakenInPart", {{false, partlyTaken}}},
                    WriteOrderCase{"AnotherThreadsFramesBehindAPartlyWrittenOne",
                                   {{false, partlyTaken}, {false, 20}, {false, 3}}},
                    WriteOrderCase{"MainThreadFrameBehindAnotherThreadsPartlyWrittenOne",
                                   {{false, partlyTaken}, {true, 20}, {false, 3}}},
                    WriteOrderCase{"AnotherThreadsFrameBehindTheMainThreadsPartlyWrittenOne",
                                   {{true, partlyTaken}, {false, 20}}},
                    WriteOrderCase{"TwoPartlyTakenFramesFromAnotherThread", {{false, partlyTaken}, {false, partlyTaken}}}),
    [](const testing::TestParamInfo<WriteOrderCase>& info) { return std::string(info.param.name); });

TEST_F(MessengerTest, ARequestBehindAPartlyWrittenFrameIsAnswered)
{
    const Bytes payload(partlyTaken, 0x01);
    std::thread([&] {
        VqMessage big(0, acCustomClassList, payload.data(), static_cast<int32_t>(payload.size()));
        messenger->send(&big);
    }).join();
    SyncRequest request(messenger, acGetProperty, 30000);
    const std::vector<AgentFrame> frames = agentReceives(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload.size(), partlyTaken);
    EXPECT_EQ(frames[1].id, 3u);
    EXPECT_EQ(frames[1].cmd, acGetProperty);
    ASSERT_TRUE(agentSends(frame(3, acReplyOk, {0x03})));
    ASSERT_TRUE(pumpUntil([&] { return request.finished(); }));
    EXPECT_EQ(request.result, VqMessenger::ssAnswered);
    EXPECT_EQ(describe(request.reply), "768 3 [03]");
}

// The agent sees the frames in the order of their ids, each whole but for one that the close may cut,
// and nothing sent after the close.
TEST_F(MessengerTest, ACloseRacingWritesFromOtherThreadsLeavesFramesWholeAndInOrder)
{
    constexpr size_t payloadSize = 100;
    std::atomic<bool> closed{false};
    const auto sender = [&] {
        const Bytes payload(payloadSize, 0x07);
        // Bounded, so that a close that comes late finds the buffers short of the backlog limit.
        for (int sentAfterClose = 0, sent = 0; sentAfterClose < 50 && sent < 20000; ++sent) {
            const bool closedBefore = closed;
            VqMessage m(0, acRunnerState, payload.data(), static_cast<int32_t>(payload.size()));
            messenger->send(&m);
            sentAfterClose += closedBefore;
        }
    };
    std::thread first(sender);
    std::thread second(sender);
    std::vector<AgentFrame> frames = agentReceives(10);
    std::thread closer([&] {
        messenger->disconnect();
        closed = true;
    });
    closer.join();
    first.join();
    second.join();
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    for (AgentFrame& f : peer->takeFrames())
        frames.push_back(std::move(f));
    EXPECT_LT(peer->received.size(), frameHeaderLength + 4 + payloadSize);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].id, 1 + 2 * i);
        EXPECT_EQ(frames[i].payload, Bytes(payloadSize, 0x07));
    }
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
}

} // namespace
