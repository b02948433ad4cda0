// Recording against test agents: start and stop requests from the applications and from the IDE,
// the acknowledgements that make the agents ready, and recorded events turned into script text.

#include "agent_fixture.h"

#include "ide/vqrecordgen.h"
#include "omrellib/_utf8.h"

#include <algorithm>
#include <atomic>

using namespace agenttest;

namespace {

// The tests here compare frames as short texts made by answersSoFar and script text gathered in
// recorded. Multi-agent tests turn on allowMultiConnection before the first agent registers.
class Recording : public AgentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the text taker is put on its runner. A runner
        // without a taker refuses to record, so without this callback the start requests in the
        // tests below would fail.
        AgentTest::SetUp();
        runner->recordCallback = [this](std::wstring text) { recorded.push_back(std::move(text)); };
    }

    // Every frame the agent got so far but the notifications, replies as code@id, once the module has
    // handled everything the agent sent before.
    std::vector<std::wstring> answersSoFar(TestAgent& agent)
    {
        // Called for its waiting, not its result: frames read before the module has caught up
        // could miss an answer. Tests also rely on this wait before they check that a state did
        // not change.
        commandsSoFar(agent);
        std::vector<std::wstring> out;
        // Codes from acReplyOk up are taken as replies and get their request's id, as in 768@5; a
        // command such as 256 goes through describe. An invalid-command reply is filtered out too,
        // so a test that needs to see one cannot use this method.
        for (const AgentFrame& frame : agent.frames())
            if (frame.cmd != acRunnerState && frame.cmd != acRecorderPreferences && frame.cmd != acReplyInvalidCommand)
                out.push_back(frame.cmd >= acReplyOk ? answer(frame.cmd, frame.id) : describe(frame));
        return out;
    }
    static std::wstring answer(int32_t cmd, uint32_t id) { return std::to_wstring(cmd) + L"@" + std::to_wstring(id); }

    std::unique_ptr<TestAgent> launchWithAgent(const std::wstring& appId = L"A")
    {
        launchProject();
        std::unique_ptr<TestAgent> agent = registeredAgent(appId);
        // Three frames come before the test's own requests, and answersSoFar leaves one of them,
        // the reply 768@1. This is an EXPECT because an ASSERT returns without a value and would
        // not compile in a function that returns one.
        EXPECT_TRUE(waitFrames(*agent, 3));
        return agent;
    }

    // One entry for each call of the callback, so a test can tell one text of two lines from two
    // texts.
    std::vector<std::wstring> recorded;
};

const VqsValue button = vqstest::simpleLocator(L"FlexButton", VqsValue(L"OK"));

VqsValue clickEvent()
{
    // The empty args array matters: the generator rejects a click without args, which a later test
    // uses to provoke a failure.
    return vqstest::obj({{L"locator", button}, {L"method", VqsValue(L"click")}, {L"args", vqstest::arr({})}});
}

VqsValue labelCheck()
{
    // propList is an array of name and value pairs, here the single pair label and OK.
    return vqstest::obj({{L"locator", button},
                         {L"propList", vqstest::arr({vqstest::obj({{L"name", VqsValue(L"label")},
                                                                   {L"value", VqsValue(L"OK")}})})}});
}

VqsValue rowsCheck()
{
    // values is an array of rows, each an array of cells: one row here, holding the number 1 and
    // the text "a".
    return vqstest::obj({{L"locator", button},
                         {L"verifyMode", VqsValue(2)},
                         {L"values", vqstest::arr({vqstest::arr({VqsValue(1), VqsValue(L"a")})})}});
}

} // namespace

TEST_F(Recording, OneAgentStartsAndStopsRecordingAlone)
{
    const std::unique_ptr<TestAgent> a = launchWithAgent();
    // With a single agent the request itself is enough: the runner goes straight to
    // stRecordingReady, with no begin command sent and no acknowledgement awaited.
    const uint32_t start = a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    // Sent only after the ready state is reached, since a stop that arrives while acknowledgements
    // are outstanding is refused.
    const uint32_t stop = a->send(acRecordingStateRequest, VqsValue(false));
    ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle));
    // Nobody else to tell: the requester gets its answers only.
    EXPECT_EQ(answersSoFar(*a), (std::vector<std::wstring>{answer(768, 1), answer(768, start), answer(768, stop)}));
}

TEST_F(Recording, WithTwoAgentsTheOtherIsAskedAndItsAnswerMakesThemReady)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    // A's request stands for its own readiness, so of the two agents only B is sent the begin
    // command, and one answer is outstanding.
    const uint32_t start = a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingSent));
    // Not ready yet: a stop is refused and changes nothing.
    const uint32_t early = a->send(acRecordingStateRequest, VqsValue(false));
    // Reading the answers first also makes sure that the early stop has been handled, so the state
    // check after it cannot pass just because the request was still on its way.
    EXPECT_EQ(answersSoFar(*a), (std::vector<std::wstring>{answer(768, 1), answer(768, start), answer(769, early)}));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingSent);
    ASSERT_EQ(answersSoFar(*b), (std::vector<std::wstring>{answer(768, 1), L"256"}));
    const std::vector<AgentFrame> frames = b->frames();
    // The frame itself is needed because the reply must carry its id. The check of B's answers
    // above has shown that a 256 arrived, so the search finds one.
    const auto begin = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.cmd == acBeginRecording; });
    b->reply(*begin, acReplyOk);
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    // The other agent stops it: the first is told.
    const uint32_t stop = b->send(acRecordingStateRequest);
    ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle));
    EXPECT_EQ(answersSoFar(*b), (std::vector<std::wstring>{answer(768, 1), L"256", answer(768, stop)}));
    EXPECT_EQ(answersSoFar(*a).back(), L"257");
}

TEST_F(Recording, EveryUnclaimedOkCountsTowardTheAcknowledgements)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    // Started from the runner, the recording has no requesting agent that counts as ready, so both
    // agents are asked and two acknowledgements are needed.
    EXPECT_TRUE(runner->beginRec());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingSent);
    EXPECT_EQ(answersSoFar(*a).back(), L"256");
    EXPECT_EQ(answersSoFar(*b).back(), L"256");
    // A plain send has an id of its own and answers no particular request, yet it counts. After it
    // one of two acknowledgements is in, so the state must still be stRecordingSent.
    a->send(acReplyOk);
    commandsSoFar(*a);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingSent);
    b->send(acReplyOk);
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    // Stopping waits for no acknowledgement: the runner is idle as soon as the call returns, and
    // both agents are told with 257.
    EXPECT_TRUE(runner->stopRec());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_EQ(answersSoFar(*a).back(), L"257");
    EXPECT_EQ(answersSoFar(*b).back(), L"257");
}

TEST_F(Recording, BeginRecWithoutAgentRefusesAndLeavesTheState)
{
    // A project is set but nothing is launched, so there is no agent to ask.
    setProject();
    EXPECT_FALSE(runner->beginRec());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
}

// Regression: a start request while the agents recorded saved the recording state as the one to
// return to, so stopping never left recording.
TEST_F(Recording, AStartRequestWhileRecordingKeepsTheStateToReturnTo)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingSent));
    // The repeated start is granted, not refused, but it must change nothing: neither the state,
    // nor the outstanding count, nor the state saved for the stop.
    const uint32_t again = a->send(acRecordingStateRequest, VqsValue(true));
    EXPECT_EQ(answersSoFar(*a).back(), answer(768, again));
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingSent);
    // One begin only, and the count was not started over: B's answer alone completes it.
    const std::vector<std::wstring> toB = answersSoFar(*b);
    EXPECT_EQ(std::count(toB.begin(), toB.end(), L"256"), 1);
    b->send(acReplyOk);
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    // The same again in the ready state, from the other agent. If this request saved
    // stRecordingReady as the state to return to, the stop below would lead back to it and the
    // last wait would fail.
    b->send(acRecordingStateRequest, VqsValue(true));
    commandsSoFar(*b);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stRecordingReady);
    b->send(acRecordingStateRequest, VqsValue(false));
    EXPECT_TRUE(waitForState(VqRunnerBase::stConnectedIdle));
}

TEST_F(Recording, AStopOfTheRunnerEndsRecordingFirst)
{
    const std::unique_ptr<TestAgent> a = launchWithAgent();
    a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_EQ(answersSoFar(*a).back(), L"259");
    const std::vector<std::wstring> frames = answersSoFar(*a);
    // The order is what counts: 257 ends the recording before 259 tells the agent of the stop. The
    // replies to the registration and the start come earlier, so the list is long enough for this
    // index.
    EXPECT_EQ(frames[frames.size() - 2], L"257");
}

TEST_F(Recording, LosingTheLastRecordingAgentEndsRecording)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingSent));
    // B has been asked but has not answered, so A is the one agent that records. Its loss ends the
    // recording although B stays connected, and for that reason the runner returns to
    // stConnectedIdle.
    a->leave();
    ASSERT_TRUE(waitForState(VqRunnerBase::stConnectedIdle));
    EXPECT_EQ(module().agentCount(), 1u);
}

TEST_F(Recording, AnAgentJoiningARecordingIsAskedToRecord)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    // A is alone at this point, so the recording is ready at once. B then gets the begin command
    // right after the reply to its registration, without any new start request.
    a->send(acRecordingStateRequest, VqsValue(true));
    ASSERT_TRUE(waitForState(VqRunnerBase::stRecordingReady));
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    EXPECT_EQ(answersSoFar(*b), (std::vector<std::wstring>{answer(768, 1), L"256"}));
}

struct EventCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    VqRunnerBase::State state;
    // Also selects the payload that is sent and the generator whose text is expected.
    int32_t cmd;
    bool turnedIntoText;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EventCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordedEvents : public Recording, public testing::WithParamInterface<EventCase> {};

TEST_P(RecordedEvents, AreTakenInTheirStates)
{
    const EventCase& c = GetParam();
    const std::unique_ptr<TestAgent> a = launchWithAgent();
    // The state is set directly, without the start request or a script. This reaches a break or a
    // running state with an idle agent, and tests just the state's effect on the event.
    runner->setState(c.state);
    const VqsValue event = c.cmd == acRecordedAction         ? clickEvent()
                           : c.cmd == acRecordedVerification ? labelCheck()
                                                             : rowsCheck();
    a->send(c.cmd, event);
    // The cases that expect no text depend on this wait: without it recorded could be empty
    // because the event had not been handled yet.
    commandsSoFar(*a);
    if (c.turnedIntoText)
        EXPECT_EQ(recorded, std::vector<std::wstring>{c.cmd == acRecordedAction         ? genRecordText(event)
                                                      : c.cmd == acRecordedVerification ? genVerifyText(event)
                                                                                        : genTabularVerifyText(event)});
    else
        EXPECT_TRUE(recorded.empty());
    // An event that comes in the wrong state is dropped silently, so this holds for both outcomes.
    EXPECT_TRUE(texts(umtError).empty());
}

// An action becomes text only in stRecordingReady. A check is also taken at rest and at a break,
// where a user can ask for one without recording. While acknowledgements are outstanding, both
// kinds are dropped.
INSTANTIATE_TEST_SUITE_P(
    States, RecordedEvents,
    testing::Values(EventCase{"ActionWhileRecording", VqRunnerBase::stRecordingReady, acRecordedAction, true},
                    EventCase{"ActionAtRest", VqRunnerBase::stConnectedIdle, acRecordedAction, false},
                    EventCase{"ActionAtABreak", VqRunnerBase::stBreak, acRecordedAction, false},
                    EventCase{"ActionBeforeTheAgentsAreReady", VqRunnerBase::stRecordingSent, acRecordedAction,
                              false},
                    EventCase{"CheckWhileRecording", VqRunnerBase::stRecordingReady, acRecordedVerification, true},
                    EventCase{"CheckAtRest", VqRunnerBase::stConnectedIdle, acRecordedVerification, true},
                    EventCase{"CheckAtABreak", VqRunnerBase::stBreak, acRecordedVerification, true},
                    EventCase{"CheckWhileRunning", VqRunnerBase::stRunning, acRecordedVerification, false},
                    EventCase{"RowsCheckAtABreak", VqRunnerBase::stBreak, acRecordedTabularVerification, true},
                    EventCase{"RowsCheckBeforeTheAgentsAreReady", VqRunnerBase::stRecordingSent,
                              acRecordedTabularVerification, false}),
    [](const testing::TestParamInfo<EventCase>& info) { return info.param.name; });

TEST_F(Recording, AnotherAgentsEventSelectsItsApplicationFirst)
{
    options().allowMultiConnection(true);
    const std::unique_ptr<TestAgent> a = launchWithAgent(L"A");
    const std::wstring oddId = L"B\"); x(\"\\";
    const std::unique_ptr<TestAgent> b = registeredAgent(oddId);
    b->send(acRecordedVerification, labelCheck());
    // The first check made B the current application, so this second one must come out without a
    // selectApp line.
    b->send(acRecordedVerification, labelCheck());
    commandsSoFar(*b);
    const std::wstring check = genVerifyText(labelCheck());
    EXPECT_EQ(recorded, (std::vector<std::wstring>{L"selectApp(\"B\\\"); x(\\\"\\\\\");\r\n" + check, check}));
    EXPECT_EQ(module().getMessenger()->appId, oddId);
}

// Regression: a generator failure escaped into the connection's input handling on the main loop.
TEST_F(Recording, AnEventTheGeneratorCannotConvertIsReportedAndTheConnectionStays)
{
    const std::unique_ptr<TestAgent> a = launchWithAgent();
    runner->setState(VqRunnerBase::stRecordingReady);
    // Like clickEvent but without args, which makes the generator fail.
    a->send(acRecordedAction, vqstest::obj({{L"locator", button}, {L"method", VqsValue(L"click")}}));
    commandsSoFar(*a);
    EXPECT_TRUE(recorded.empty());
    const std::vector<std::wstring> errors = texts(umtError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find(L"Invalid conversion"), std::wstring::npos) << Omrel::toUtf8(errors.front());
    // A note of the recording: the results of the run that follows leave it out.
    const std::vector<SeenMessage> all = seen();
    // The message is looked up again in seen() because texts() gives only the strings, and the
    // code is needed here.
    const auto error = std::find_if(all.begin(), all.end(), [](const SeenMessage& m) { return m.type == umtError; });
    ASSERT_NE(error, all.end());
    EXPECT_EQ(error->code, umcNotOfARun);
    // A payload that does not decode is dropped as well.
    a->writeRaw(frameOf(VqMessage(99, acRecordedAction, reinterpret_cast<const unsigned char*>("\x0a\xff\xff"), 3)));
    // A valid event after the two bad ones: exactly one recorded text shows that neither of them
    // produced any and that the same connection still takes events.
    a->send(acRecordedAction, clickEvent());
    commandsSoFar(*a);
    EXPECT_EQ(recorded, std::vector<std::wstring>{genRecordText(clickEvent())});
    EXPECT_EQ(module().agentCount(), 1u);
    EXPECT_FALSE(a->connectionClosed());
}

// Regression: with nobody to take the text or end the recording, a granted request parked the
// running script for good.
TEST_F(Recording, WithoutARecordedTextTakerAStartRequestIsRefusedAndTheRunGoesOn)
{
    // Takes away the callback that SetUp installed, before any agent can ask to record.
    runner->recordCallback = nullptr;
    // Reading b => label makes the script wait for the agent's answer, which gives the agent a
    // moment to ask while the script runs. The last trace shows that the script got past it.
    launchProject({L"var b = new Locator({id: 'ok'});\ntrace(b => label);\ntrace('after');"});
    const std::unique_ptr<TestAgent> a = registeredAgent();
    // Set in the agent's answer callback and read by the test body at the end; atomic because the
    // two may run on different threads.
    std::atomic<uint32_t> start{0};
    a->answerWith([&start](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd != acGetProperty)
            return;
        // Asked while the script runs: handled before the answer that lets it go on.
        start = self.send(acRecordingStateRequest, VqsValue(true));
        self.reply(frame, acReplyOk, VqsValue(L"OK"));
    });
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"OK", L"after"}));
    // The refusal is written on the main thread; the agent may not have read it when the run ends.
    commandsSoFar(*a);
    const std::vector<AgentFrame> frames = a->frames();
    // Both the code and the id must match, so that a failure reply to some other message does not
    // pass for the refusal of this request.
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const AgentFrame& f) {
        return f.cmd == acReplyFailed && f.id == start;
    }));
}
