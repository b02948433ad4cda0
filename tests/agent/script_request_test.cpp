// Scripts against a test agent: the requests they send field by field, the answers they get back,
// refusals, the choice of application, and requests that a stop or a lost agent cuts short.

#include "agent_fixture.h"

#include "omrellib/_utf8.h"

#include <algorithm>

using namespace agenttest;

namespace {

bool received(const TestAgent& agent, int32_t cmd)
{
    const std::vector<int32_t> codes = agent.commands();
    return std::find(codes.begin(), codes.end(), cmd) != codes.end();
}

// The frames of the script's requests: everything but the notifications.
std::vector<AgentFrame> requests(const TestAgent& agent)
{
    std::vector<AgentFrame> out;
    for (const AgentFrame& frame : agent.frames())
        if (frame.cmd >= acCallMethod && frame.cmd != acCustomClassList && frame.cmd != acLoadApplication &&
            frame.cmd != acRecorderPreferences && frame.cmd < acReplyOk)
            out.push_back(frame);
    return out;
}

void leaveWhenAskedForAProperty(TestAgent& agent)
{
    agent.answerWith([](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd == acGetProperty)
            self.leave();
    });
}

} // namespace

TEST_F(AgentTest, EachRequestCarriesItsFieldsAndReturnsTheAnswer)
{
    launchProject({L"var b = new Locator({id: 'ok'});\n"
                   L"trace(b => select('x', 2));\n"
                   L"trace(b => label);\n"
                   L"trace(isPresent(b));\n"
                   L"trace(externalCall('f', 1, 'two'));\n"
                   L"trace(setMaxValueNesting(3));"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    agent->answerWith([](TestAgent& self, const AgentFrame& frame) {
        switch (frame.cmd) {
        case acCallMethod: self.reply(frame, acReplyOk, VqsValue(L"selected")); break;
        case acGetProperty: self.reply(frame, acReplyOk, VqsValue(L"OK label")); break;
        case acGlobalMethod: self.reply(frame, acReplyOk, VqsValue(true)); break;
        case acExternalCall: self.reply(frame, acReplyOk, VqsValue(42)); break;
        case acAgentOption: self.reply(frame, acReplyOk); break;
        default: break;
        }
    });
    ASSERT_TRUE(runUntilIdle());
    const std::vector<AgentFrame> asked = requests(*agent);
    std::vector<std::wstring> lines;
    for (const AgentFrame& frame : asked)
        lines.push_back(describe(frame));
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"260 {args:[\"x\",2], locator:[{id:\"ok\"}], method:\"select\"}",
                         L"261 {locator:[{id:\"ok\"}], property:\"label\"}",
                         L"262 {args:[], locator:[{id:\"ok\"}], method:\"isPresent\"}",
                         L"265 {params:[\"f\",1,\"two\"]}",
                         L"267 {option:\"maxValueNesting\", value:3}",
                     }));
    // Odd ids of the connection, after the three notifications (258, 266, 258).
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].id, 7 + 2 * i);
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"selected", L"OK label", L"true", L"42", L""}));
    EXPECT_EQ(texts(umtAction), std::vector<std::wstring>{L"new Locator({id:\"ok\"})=>select(\"x\",2)"});
    EXPECT_TRUE(texts(umtError).empty()) << Omrel::toUtf8(texts(umtError).front());
}

TEST_F(AgentTest, ARefusalGivesTheAgentsMessage)
{
    launchProject({L"new Locator({id: 'ok'}) => click();"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    agent->answerWith([](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd == acCallMethod)
            self.reply(frame, acReplyFailed,
                       obj({{L"msg", VqsValue(L"No such component")}, {L"stackTrace", VqsValue(L"at x")}}));
    });
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtError),
              (std::vector<std::wstring>{L"Action failed: click, No such component", L"1 script(s) failed"}));
    EXPECT_TRUE(texts(umtAction).empty());
    EXPECT_EQ(runner->scriptsSucceeded, 0);
}

TEST_F(AgentTest, SelectAppChoosesTheAgentOfLaterRequests)
{
    options().allowMultiConnection(true);
    launchProject({L"var l = new Locator({id: 'x'});\n"
                   L"trace(isAppConnected('B'), isAppConnected('C'));\n"
                   L"trace(l => label);\n"
                   L"trace(selectApp('B'));\n"
                   L"trace(l => label);\n"
                   L"trace(selectApp('C'));\n"
                   L"trace(l => label);"});
    const std::unique_ptr<TestAgent> a = registeredAgent(L"A");
    const std::unique_ptr<TestAgent> b = registeredAgent(L"B");
    for (const auto& [agent, name] : {std::pair{a.get(), L"from A"}, std::pair{b.get(), L"from B"}})
        agent->answerWith([answer = std::wstring(name)](TestAgent& self, const AgentFrame& frame) {
            if (frame.cmd == acGetProperty)
                self.reply(frame, acReplyOk, VqsValue(answer));
        });
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"true false", L"from A", L"true", L"from B", L"false",
                                                          L"from B"}));
    EXPECT_EQ(requests(*a).size(), 1u);
    EXPECT_EQ(requests(*b).size(), 2u);
    // The selection outlives the script.
    EXPECT_EQ(module().getMessenger()->appId, L"B");
}

TEST_F(AgentTest, AStopDuringARequestEndsItQuietly)
{
    launchProject({L"trace(new Locator({id: 'x'}) => label);\ntrace('after');"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    runner->run();
    ASSERT_TRUE(pumpUntil([&] { return received(*agent, acGetProperty); }));
    runner->stop(VqRunnerBase::sfStop);
    EXPECT_FALSE(runner->scriptThread.running());
    EXPECT_EQ(runner->getState(), VqRunnerBase::stConnectedIdle);
    EXPECT_TRUE(texts(umtError).empty()) << Omrel::toUtf8(texts(umtError).front());
    // The statement ends with null; the stop takes effect at the next one.
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L""});
    EXPECT_EQ(module().agentCount(), 1u);
    // Requests wait again once the script thread is gone.
    agent->answerWith([](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd == acGetProperty)
            self.reply(frame, acReplyOk, VqsValue(L"again"));
    });
    ASSERT_TRUE(handleQueuedEvents());
    messages.clear();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"again", L"after"}));
}

// Regression: the script thread held the current agent as a raw pointer, which the main thread
// deleted when the agent went.
TEST_F(AgentTest, AnAgentLostDuringARequestEndsTheRunAsAFailure)
{
    launchProject({L"trace(new Locator({id: 'x'}) => label);", L"trace('second');"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    leaveWhenAskedForAProperty(*agent);
    runner->run();
    ASSERT_TRUE(runToEnd());
    // The script's error and the loss come from two threads, in either order.
    std::vector<std::wstring> errors = texts(umtError);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::wstring>{L"Cannot get property label, Agent not connected",
                                                 L"Unexpected Agent disconnection. Will terminate."}));
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(runner->getState(), VqRunnerBase::stProjectSet);
    EXPECT_FALSE(module().isSocketOpen());
    EXPECT_EQ(module().getMessenger(), nullptr);
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L""});
}

// Regression: a script that failed for want of its agent and ended before the loss's event was
// handled made the run go on to the next script.
TEST_F(AgentTest, AScriptThatEndsBeforeTheLossIsHandledStartsNoOther)
{
    launchProject({L"trace(new Locator({id: 'x'}) => label);", L"trace('second');"});
    const std::unique_ptr<TestAgent> agent = registeredAgent();
    leaveWhenAskedForAProperty(*agent);
    // The main thread, as it learns of the loss, lets the script end first: its end is queued first.
    bool endedFirst = false;
    const auto record = runner->userMessageCallback;
    runner->userMessageCallback = [&](const VqUserMessage* m) {
        record(m);
        if (m->text == L"Unexpected Agent disconnection. Will terminate.")
            endedFirst = runner->scriptThread.waitFor(std::chrono::seconds(20));
    };
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(endedFirst);
    EXPECT_EQ(runner->failureResult, VqRunnerBase::frAgentLost);
    EXPECT_EQ(texts(umtTrace), std::vector<std::wstring>{L""});
    EXPECT_FALSE(hasText(L"Starting script b.vqs"));
}

TEST_F(AgentTest, RequestsWithoutAgentSayItIsNotConnected)
{
    launchProject({L"new Locator({id: 'x'}) => click();"});
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(umtError),
              (std::vector<std::wstring>{L"Action failed: click, Agent not connected", L"1 script(s) failed"}));
}
