#pragma once
// The runner and its Flex/AIR module with test agents on its port: agents that connect and shake
// hands, the frames they receive, and payloads built and read field by field.

#include "runner/flexmodule.h"
#include "support/runner_fixture.h"
#include "support/test_agent.h"
#include "support/trace_log.h"
#include "support/value_builders.h"
#include "vqagentcmd.h"
#include "vqs/vqsarray.h"
#include "vqs/vqsobject.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace agenttest {

using Omrel::VQS::VqsValue;

using vqstest::obj;

// A value as the tests compare them: its printable text, strings in quotes.
inline std::wstring printed(const VqsValue& value)
{
    return value.toPrintableString(4);
}

inline std::wstring printedPayload(const AgentFrame& frame)
{
    return printed(TestAgent::payloadOf(frame));
}

// "cmd" for a frame without payload, else "cmd payload".
inline std::wstring describe(const AgentFrame& frame)
{
    if (frame.payload.empty())
        return std::to_wstring(frame.cmd);
    return std::to_wstring(frame.cmd) + L" " + printedPayload(frame);
}

class AgentTest : public RunnerTest {
protected:
    VqRunnerFlex& module() { return *runner->getFlexModule(); }

    // An agent connected to the module's port; the server must be open.
    std::unique_ptr<TestAgent> newAgent() { return std::make_unique<TestAgent>(module().getAgentPort()); }
    // An agent whose connect message the module has accepted.
    std::unique_ptr<TestAgent> registeredAgent(const std::wstring& appId = L"app")
    {
        const size_t before = module().agentCount();
        std::unique_ptr<TestAgent> agent = newAgent();
        agent->connect(appId);
        EXPECT_TRUE(pumpUntil([&] { return module().agentCount() > before; })) << "agent not registered";
        return agent;
    }
    // A launched project with one script per text, a.vqs, b.vqs, ...
    void launchProject(std::initializer_list<std::wstring> scripts = {})
    {
        char name = 'a';
        for (const std::wstring& text : scripts)
            addScript(std::string(1, name++) + ".vqs", text);
        setProject();
        ASSERT_TRUE(runner->launch(L""));
    }

    bool waitFrames(const TestAgent& agent, size_t count)
    {
        return pumpUntil([&] { return agent.frameCount() >= count; });
    }
    // The frames of the agent described, waiting until it has at least `count`.
    std::vector<std::wstring> described(const TestAgent& agent, size_t count = 0)
    {
        EXPECT_TRUE(waitFrames(agent, count)) << "agent has " << agent.frameCount() << " frames";
        std::vector<std::wstring> out;
        for (const AgentFrame& frame : agent.frames())
            out.push_back(describe(frame));
        return out;
    }
    // Every frame the system has sent the agent so far: the answer to an invalid message comes after
    // them all, and is left out.
    std::vector<int32_t> commandsSoFar(TestAgent& agent)
    {
        const auto invalidAnswers = [&agent] {
            const std::vector<int32_t> codes = agent.commands();
            return std::count(codes.begin(), codes.end(), acReplyInvalidCommand);
        };
        const auto before = invalidAnswers();
        agent.send(1000);
        EXPECT_TRUE(pumpUntil([&] { return invalidAnswers() > before; }));
        std::vector<int32_t> codes = agent.commands();
        codes.pop_back();
        return codes;
    }
    // Runs the project until its end-of-run has been handled.
    bool runUntilIdle()
    {
        runner->run();
        return pumpUntil([&] {
            return !runner->scriptThread.running() && runner->getState() <= VqRunnerBase::stConnectedIdle &&
                   !wxAppConsole::GetInstance()->HasPendingEvents();
        });
    }
};

} // namespace agenttest
