// Property reads per second from a script against a test agent that answers at once: through the
// interpreter, the agent link and the messenger of a runner with its agent server. The raw loopback
// ping-pong runs in the same program, so that the two rates are read side by side.

#include "loopback.h"
#include "support/agent_port.h"
#include "support/runner_environment.h"
#include "support/runner_fixture.h"
#include "support/test_agent.h"
#include "vqagentcmd.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int readsPerRun = 1000;

// A launched project whose one script reads a property readsPerRun times, and a registered agent.
class ScriptAgainstAgent : public RunnerTest {
public:
    ScriptAgainstAgent()
    {
        addScript("read.vqs", L"var b = new Locator({id: 'ok'});\n"
                              L"for (var i = 0; i < " + std::to_wstring(readsPerRun) + L"; i++)\n"
                              L"    b => label;\n");
        setProject();
        runner->launch(L"");
        agent = std::make_unique<TestAgent>(runner->getFlexModule()->getAgentPort());
        agent->answerWith([](TestAgent& self, const AgentFrame& frame) {
            if (frame.cmd == acGetProperty)
                self.reply(frame, acReplyOk, Omrel::VQS::VqsValue(L"OK label"));
        });
        agent->connect(L"app");
        ready = waitForState(VqRunnerBase::stConnectedIdle);
    }
    // One run of the project to its end, with the agent still there.
    bool runOnce()
    {
        runner->run();
        return pumpUntil([this] {
            return !runner->scriptThread.running() && runner->getState() == VqRunnerBase::stConnectedIdle &&
                   !wxAppConsole::GetInstance()->HasPendingEvents();
        });
    }
    bool anyError() { return !texts(umtError).empty(); }
    bool ready = false;

private:
    void TestBody() override {}

    std::unique_ptr<TestAgent> agent;
};

void BM_RawLoopbackPingPong(benchmark::State& state)
{
    rawLoopbackPingPong(state, readsPerRun);
}

void BM_ScriptPropertyRead(benchmark::State& state)
{
    ScriptAgainstAgent bench;
    if (!bench.ready) {
        state.SkipWithError("the agent was not accepted");
        return;
    }
    for (auto _ : state) {
        if (!bench.runOnce()) {
            state.SkipWithError("the run did not end");
            return;
        }
    }
    if (bench.anyError())
        state.SkipWithError("a property read failed");
    state.SetItemsProcessed(state.iterations() * readsPerRun);
}

} // namespace

BENCHMARK(BM_RawLoopbackPingPong)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptPropertyRead)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    AgentPortEnvironment port;
    port.SetUp();
    RunnerEnvironment environment;
    environment.SetUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    environment.TearDown();
    return 0;
}
