// Property reads per second from a script against a test agent that answers at once: through the
// interpreter, the agent link and the messenger of a runner with its agent server. The raw loopback
// ping-pong runs in the same program, so that the two rates are read side by side.

#include "loopback.h"
#include "support/agent_port.h"
#include "support/runner_environment.h"
#include "support/runner_fixture.h"
#include "support/agent_socket.h"
#include "vqagentcmd.h"
#include "vqmessage.h"
#include "vqs/vqsobject.h"
#include "vqversion.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int readsPerRun = 1000;

// A launched project whose one script reads a property readsPerRun times, and a registered agent
// that answers every frame at once with a text.
class ScriptAgainstAgent : public RunnerTest {
public:
    ScriptAgainstAgent()
    {
        addScript("read.vqs", L"var b = new Locator({id: 'ok'});\n"
                              L"for (var i = 0; i < " + std::to_wstring(readsPerRun) + L"; i++)\n"
                              L"    b => label;\n");
        setProject();
        runner->launch(L"");
        const AgentSocket socket(runner->getFlexModule()->getAgentPort());
        agentFd = dup(socket.fd);
        const Omrel::VQS::VqsValue connect = Omrel::VQS::VqsObjectClass::constructorFuncImp();
        connect.setProperty(nullptr, L"appId", Omrel::VQS::VqsValue(L"app"));
        connect.setProperty(nullptr, L"protocolVersion", Omrel::VQS::VqsValue(VqRunnerFlex::agentProtocolVersion));
        connect.setProperty(nullptr, L"buildNum", Omrel::VQS::VqsValue(VQ_BUILD_NUMBER));
        const unsigned char preamble = '#';
        const std::vector<unsigned char> hello = frameOf(VqMessage(1, acConnect, connect));
        writeAll(agentFd, &preamble, 1);
        writeAll(agentFd, hello.data(), hello.size());
        const VqMessage label(0, acReplyOk, Omrel::VQS::VqsValue(L"OK label"));
        const std::vector<unsigned char> answer(label.data.get(), label.data.get() + label.size);
        agent = std::thread(playAgent, agentFd, answer);
        ready = waitForState(VqRunnerBase::stConnectedIdle);
    }
    ~ScriptAgainstAgent() override
    {
        shutdown(agentFd, SHUT_RDWR);
        agent.join();
        close(agentFd);
    }
    ScriptAgainstAgent(const ScriptAgainstAgent&) = delete;
    ScriptAgainstAgent& operator=(const ScriptAgainstAgent&) = delete;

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

    int agentFd = -1;
    std::thread agent;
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
