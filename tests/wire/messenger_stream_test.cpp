// The agent's stream through the messenger: preamble, policy request, frames however they arrive,
// lengths out of bounds, ids, callbacks, closing and the bounds that keep the main loop free.

#include "messenger_fixture.h"
#include "support/trace_log.h"
#include "vqagentcmd.h"
#include "vqframereader.h"

#include <wx/timer.h>

namespace {

using namespace wiretest;

// Writes the preamble by hand, since agentSends would put it in front of the first piece only
// after its own flag check. The ids are even because the messenger numbers its own requests with
// odd ids, so no frame here can pass for an answer to one.
TEST_F(MessengerTest, FramesSplitAtEveryByteAreDispatchedOnceEach)
{
    const Bytes stream = joined({text("#"), frame(2, acConnect, {0x04, 0x05}), frame(4, acRecordedAction),
                                 frame(6, acReplyOk, {0x06, 0x03, 0x78})});
    for (const unsigned char byte : stream) {
        ASSERT_TRUE(peer->write({byte}));
        // A turn of the loop after each byte lets the messenger read it alone; without it the
        // bytes could pile up in the socket and arrive as whole frames.
        turnLoop();
    }
    // Each entry is what describe makes of a frame: command, id, payload. The reply with id 6
    // answers no request, so it too reaches the default handler.
    const std::vector<std::string> expected = {"1 2 [04 05]", "3 4 []", "768 6 [06 03 78]"};
    // Waiting for at least three lets a frame dispatched twice show up in the comparison below
    // instead of as a wait that runs out.
    ASSERT_TRUE(pumpUntil([&] { return handled.size() >= 3; }));
    EXPECT_EQ(handled, expected);
}

TEST_F(MessengerTest, FramesOfOneSegmentAreDispatchedInOneEvent)
{
    ASSERT_TRUE(agentSends(joined({frame(2, acConnect), frame(4, acRecordedAction)})));
    // The fixture's handler posts the count with CallAfter on the first message, and it is stored
    // once that step is over. A count of 2 therefore means that the second frame did not need
    // another event.
    ASSERT_TRUE(pumpUntil([&] { return dispatchedInFirstStep > 0; }));
    EXPECT_EQ(dispatchedInFirstStep, 2u);
}

TEST_F(MessengerTest, FramesHeldBackByTheBoundFollowWithoutFurtherInput)
{
    std::vector<Bytes> frames;
    // Ids 2, 4 and so on up to 80 make 40 frames, which must stay more than maxFramesPerEvent, or
    // nothing would be held back. All go out in one write, so the frames left after the first step
    // have no new input to wake the messenger.
    for (uint32_t id = 2; id <= 80; id += 2)
        frames.push_back(frame(id, acRecordedAction));
    ASSERT_TRUE(agentSends(joined(frames)));
    ASSERT_TRUE(pumpUntil([&] { return handled.size() == frames.size(); }));
    EXPECT_EQ(dispatchedInFirstStep, static_cast<size_t>(VqMessenger::maxFramesPerEvent));
    EXPECT_EQ(handled.back(), "3 80 []");
}

TEST_F(MessengerTest, FloodWhoseChunksEndWithTheBoundIsReadToTheEnd)
{
    // After the preamble and a first frame of 15 bytes, frames of 16: every chunk the messenger reads
    // ends where a step meets its bound, with the rest of the flood still waiting in the socket.
    const size_t perChunk = VqMessenger::receiveChunk / 16;
    // Length, id and command take 12 bytes, so three payload bytes make 15, and the preamble that
    // agentSends adds fills the first 16. Four payload bytes make the later frames 16 each.
    std::vector<Bytes> frames = {frame(2, acRecordedAction, {0x01, 0x01, 0x01})};
    for (size_t i = 1; i < 4 * perChunk; ++i)
        frames.push_back(frame(static_cast<uint32_t>(2 * i + 2), acRecordedAction, {0x01, 0x01, 0x01, 0x01}));
    // The frames so far fill exactly four chunks. This one has a command of its own, so that the
    // last entry handled proves the end of the stream was reached.
    frames.push_back(frame(1, acReplyOk));
    ASSERT_TRUE(agentSends(joined(frames)));
    EXPECT_TRUE(pumpUntil([&] { return handled.size() == frames.size(); }, std::chrono::seconds(60)))
        << handled.size() << " of " << frames.size();
    // The expectation above lets the test go on after a failure, and back() on an empty vector is
    // undefined.
    ASSERT_FALSE(handled.empty());
    EXPECT_EQ(handled.back(), "768 1 []");
}

TEST_F(MessengerTest, AFloodDoesNotHoldBackATimer)
{
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        // A burst is 4096 frames of 12 bytes, 48 KiB. The empty agentSends sends the preamble
        // once, and the bursts then go straight to the socket.
        const Bytes burst = joined(std::vector<Bytes>(4096, frame(2, acRecordedAction)));
        agentSends({});
        while (!stop && peer->write(burst)) {
        }
    });
    // Kept in a variable and asserted only after the join: an assertion that returned here would
    // destroy a thread still joinable, which ends the whole program.
    const bool flooding = pumpUntil([&] { return !handled.empty(); });
    bool fired = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    const auto start = std::chrono::steady_clock::now();
    timer.StartOnce(20);
    // One pass of the loop may outlast the wait: the time is read once the timer has fired.
    const bool timely = pumpUntil([&] { return fired; }, std::chrono::seconds(60)) &&
                        std::chrono::steady_clock::now() - start < std::chrono::seconds(60);
    // The flag ends the loop between two writes, and the disconnect frees a write already blocked.
    // The flag comes first so that no new burst starts, and both come before the join, during
    // which the loop is not pumped.
    stop = true;
    messenger->disconnect(); // unblocks the flood's write
    flood.join();
    ASSERT_TRUE(flooding);
    EXPECT_TRUE(timely);
}

TEST_F(MessengerTest, ALengthBelowEightClosesTheConnection)
{
    const TraceLog log;
    // The length word, high byte first, counts the id and the command, which take 8 bytes between
    // them, so 7 cannot hold even an empty frame.
    ASSERT_TRUE(agentSends({0, 0, 0, 7, 0, 0, 0, 1}));
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(log.has("VqMessenger - Frame length 7 out of bounds, closing"));
}

TEST_F(MessengerTest, ALengthPastTheLimitClosesBeforeTheBodyArrives)
{
    const TraceLog log;
    Bytes length(4);
    // Only the four length bytes are sent, so the close can come from the length alone. The limit
    // is 67108864, 64 MiB, and this is one more.
    putWord(length.data(), maxFrameLength + 1);
    ASSERT_TRUE(agentSends(length));
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_TRUE(log.has("VqMessenger - Frame length 67108865 out of bounds, closing"));
}

TEST_F(MessengerTest, AWrongPreambleClosesWithoutReadingFrames)
{
    // The frame after the wrong byte is a valid one, so an empty handled shows that the stream was
    // dropped at the preamble.
    ASSERT_TRUE(peer->write(joined({text("G"), frame(2, acConnect)})));
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(peer->received.empty());
    const std::vector<VqMessenger::State> expected = {VqMessenger::stConnected, VqMessenger::stDisconnected};
    EXPECT_EQ(states, expected);
}

TEST_F(MessengerTest, ASplitPolicyRequestIsAnsweredWith122BytesThenClosed)
{
    const TraceLog log;
    const std::string request = "<policy-file-request/>";
    // The request has 22 characters and goes out in pieces of 5, 5, 5, 5 and 2. It takes the place
    // of the preamble, so it is written to the peer directly and not through agentSends.
    for (size_t at = 0; at < request.size(); at += 5) {
        ASSERT_TRUE(peer->write(text(request.substr(at, 5))));
        turnLoop();
    }
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_EQ(std::string(peer->received.begin(), peer->received.end()), policyAnswer);
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
    EXPECT_EQ(states.back(), VqMessenger::stDisconnected);
    EXPECT_TRUE(log.has("Reply to Policy-File-Request!"));
}

TEST_F(MessengerTest, FortyTwoBytesWithoutThePolicyRequestCloseUnanswered)
{
    // The opening character is that of a policy request, not of the preamble, and the 42
    // characters after it never complete one.
    ASSERT_TRUE(peer->write(text("<" + std::string(42, 'x'))));
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_TRUE(peer->received.empty());
}

TEST_F(MessengerTest, RequestIdsAreOddAndRepliesKeepTheirs)
{
    VqMessage first(acRunnerState), second(acRunnerState), third(acRunnerState);
    messenger->send(&first);
    messenger->send(&second);
    messenger->send(&third);
    VqMessage answer(acReplyOk);
    // The id is set after construction because reply sends it as it stands, while send numbers its
    // messages 1, 3, 5.
    answer.id = 42;
    messenger->reply(&answer);
    const std::vector<AgentFrame> frames = agentReceives(4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].id, 1u);
    EXPECT_EQ(frames[1].id, 3u);
    EXPECT_EQ(frames[2].id, 5u);
    EXPECT_EQ(frames[3].id, 42u);
    EXPECT_EQ(frames[3].cmd, acReplyOk);
}

TEST_F(MessengerTest, ACallbackRunsForTheFirstAnswerOnly)
{
    std::vector<std::string> called;
    VqMessage request(acBeginRecording);
    messenger->send(&request, [&](VqMessenger*, const VqMessage* m) { called.push_back(describe(*m)); });
    VqMessage answer(acReplyOk);
    answer.id = 8;
    messenger->reply(&answer, [&](VqMessenger*, const VqMessage* m) { called.push_back(describe(*m)); });
    // The first frame with id 1 uses up the callback given to send, so the second finds none and
    // falls to the default handler. The frame with id 8 reaches the callback given to reply,
    // whatever its command.
    ASSERT_TRUE(agentSends(joined({frame(1, acReplyOk), frame(1, acReplyOk, {0x01}), frame(8, acReplyFailed)})));
    ASSERT_TRUE(pumpUntil([&] { return called.size() + handled.size() >= 3; }));
    const std::vector<std::string> expectedCalled = {"768 1 []", "769 8 []"};
    EXPECT_EQ(called, expectedCalled);
    EXPECT_EQ(handled, std::vector<std::string>{"768 1 [01]"});
}

TEST_F(MessengerTest, ACallbackThatDisconnectsEndsTheReceiveLoop)
{
    VqMessage request(acBeginRecording);
    messenger->send(&request, [](VqMessenger* m, const VqMessage*) { m->disconnect(); });
    // Both frames go in one write, so the second may already be in the messenger's hands when the
    // callback disconnects; it must still not be dispatched.
    ASSERT_TRUE(agentSends(joined({frame(1, acReplyOk), frame(2, acConnect)})));
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
}

TEST_F(MessengerTest, AMessageAnsweringNothingWithoutADefaultHandlerIsDiscarded)
{
    const TraceLog log;
    // The fixture's messenger has a default handler, so this test needs a second one, with a
    // connection of its own to the same server.
    std::shared_ptr<VqMessenger> quiet = VqMessenger::create(nullptr);
    wxSocketBase* accepted = nullptr;
    wxIPV4address address;
    server->GetLocal(address);
    AgentSocket other(address.Service());
    ASSERT_TRUE(pumpUntil([&] { return (accepted = server->Accept(false)) != nullptr; }));
    quiet->setSocket(accepted);
    ASSERT_TRUE(other.write(joined({text("#"), frame(2, acConnect), frame(4, acRecordedAction)})));
    ASSERT_TRUE(pumpUntil([&] { return log.has("Received message Cmd:3 Id:4 - discarded!"); }));
    EXPECT_TRUE(log.has("Received message Cmd:1 Id:2 - discarded!"));
}

TEST_F(MessengerTest, FramesSentFromAnotherThreadAreWritten)
{
    std::thread sender([this] {
        for (int i = 0; i < 3; ++i) {
            VqMessage m(acRunnerState, Omrel::VQS::VqsValue(i));
            messenger->send(&m);
        }
    });
    // The join comes before the loop is pumped again, so send must return on the other thread
    // without waiting for the main one.
    sender.join();
    const std::vector<AgentFrame> frames = agentReceives(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].id, 5u);
    EXPECT_EQ(hex(frames[2].payload.data(), frames[2].payload.size()), "04 02");
}

TEST_F(MessengerTest, DestroyingAConnectedMessengerReportsStateZero)
{
    messenger.reset();
    const std::vector<VqMessenger::State> expected = {VqMessenger::stConnected, VqMessenger::stDisconnected};
    // Compared without pumping the loop, so the disconnected state must be reported within the
    // reset itself.
    EXPECT_EQ(states, expected);
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
}

TEST_F(MessengerTest, AnExchangeIsTraced)
{
    // Created after the fixture has connected the messenger, and compared as a whole below: one
    // more trace line on this path fails the test.
    const TraceLog log;
    VqMessage request(acRunnerState, Omrel::VQS::VqsValue(3));
    messenger->send(&request);
    agentReceives(1);
    ASSERT_TRUE(agentSends(frame(2, acConnect)));
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    messenger->disableSendSync();
    messenger->enableSendSync();
    messenger->disconnect();
    const std::vector<std::string> expected = {
        "Send message Cmd:102 Id:1 sz:2",
        "Received message Cmd:1 Id:2",
        "Disabling and cancelling pending sendSync",
        "Enabling sendSync",
        "VqMessenger - clear() start",
        "VqMessenger - clear() done",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(MessengerTest, TheLastHolderOnAnotherThreadLeavesTheDeletionToTheMainThread)
{
    std::thread::id closedOn;
    messenger->onStateChange = [&](VqMessenger*, VqMessenger::State) { closedOn = std::this_thread::get_id(); };
    // The move leaves the fixture's pointer empty, so the thread drops the last reference. The
    // lambda is mutable because reset changes its capture.
    std::thread holder([held = std::move(messenger)]() mutable { held.reset(); });
    holder.join();
    // A default thread id stands for no thread, so it marks that the state change has not been
    // reported yet.
    ASSERT_TRUE(pumpUntil([&] { return closedOn != std::thread::id(); }));
    EXPECT_EQ(closedOn, std::this_thread::get_id());
    ASSERT_TRUE(pumpUntil([&] { return peer->closedBySystem(); }));
}

TEST_F(MessengerTest, APeerThatClosesIsTracedAndReported)
{
    const TraceLog log;
    ASSERT_TRUE(agentSends(frame(2, acConnect)));
    ASSERT_TRUE(pumpUntil([&] { return handled.size() == 1; }));
    // Ends the connection both ways but leaves the descriptor open in peer.
    shutdown(peer->fd, SHUT_RDWR);
    ASSERT_TRUE(pumpUntil([&] { return messenger->getState() == VqMessenger::stDisconnected; }));
    EXPECT_EQ(states.back(), VqMessenger::stDisconnected);
    bool traced = false;
    // Only the start of the line is compared, since the port after the address differs from run to
    // run.
    for (const std::string& line : log.lines())
        traced = traced || line.rfind("Disconnection from 127.0.0.1:", 0) == 0;
    EXPECT_TRUE(traced);
}

TEST_F(MessengerTest, APeerThatStopsReadingIsClosedPastTheBacklog)
{
    const TraceLog log;
    const Bytes mebibyte(1024 * 1024, 0x01);
    int sent = 0;
    // Neither the agent's end is read nor the loop pumped, so the messenger must close from within
    // send. The cap of 400 ends the loop if it never does.
    while (messenger->getState() == VqMessenger::stConnected && sent < 400) {
        VqMessage big(0, acCustomClassList, mebibyte.data(), static_cast<int32_t>(mebibyte.size()));
        messenger->send(&big);
        ++sent;
    }
    EXPECT_EQ(messenger->getState(), VqMessenger::stDisconnected);
    // Guards against closing too early: at least a full backlog of one-mebibyte messages must have
    // been taken first.
    EXPECT_GE(sent, static_cast<int>(VqMessenger::maxSendBacklog / mebibyte.size()));
    bool traced = false;
    for (const std::string& line : log.lines())
        traced = traced || line.find("bytes wait to be sent: the peer reads nothing, closing") != std::string::npos;
    EXPECT_TRUE(traced);
}

} // namespace
