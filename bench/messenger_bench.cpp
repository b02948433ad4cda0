// Synchronous requests per second through the messenger, beside a raw loopback ping-pong of the same
// sizes timed in the same run: a 40-byte request frame and a 24-byte reply frame, a thread playing
// the agent. The script thread waits in sendSync while the main thread runs the event loop.

#include "loopback.h"
#include "runner/vqmessenger.h"
#include "vqagentcmd.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/socket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// The payloads are what is left of the two frame sizes after 12 bytes of framing: 28 bytes for the
// request and 12 for the reply.
constexpr int requestPayload = 40 - 12;
constexpr int replyPayload = 24 - 12;
// A large batch spreads the cost of waking the script thread and noticing its end over many round
// trips.
constexpr int roundTripsPerIteration = 1000;

void BM_RawLoopbackPingPong(benchmark::State& state)
{
    rawLoopbackPingPong(state, roundTripsPerIteration);
}

void BM_SendSyncRoundTrip(benchmark::State& state)
{
    // The loop is made active before the sockets exist, since this function dispatches it by hand
    // both to accept the connection and to serve the requests.
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    const wxEventLoopActivator active(loop.get());
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    // Port 0 lets the system pick a free port; GetLocal reads the chosen one back for the connect
    // below.
    address.Service(0);
    wxSocketServer* server = new wxSocketServer(address, wxSOCKET_REUSEADDR);
    server->GetLocal(address);

    const int agentSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.Service());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(agentSocket, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const int one = 1;
    // Without this, small frames could be held back to be joined with later ones. The raw pair
    // sets the same option.
    setsockopt(agentSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    wxSocketBase* accepted = nullptr;
    // Accept(false) returns null at once when no connection is waiting, so the loop gets up to 10
    // ms between tries.
    while (!(accepted = server->Accept(false)))
        loop->DispatchTimeout(10);
    std::shared_ptr<VqMessenger> messenger = VqMessenger::create(nullptr);
    messenger->setSocket(accepted);
    const unsigned char preamble = '#';
    // This byte goes out before the agent thread starts, so it is sure to precede the first reply
    // frame.
    writeAll(agentSocket, &preamble, 1);
    const std::vector<unsigned char> replyBytes(replyPayload, 0x01);
    std::thread agent(playAgent, agentSocket, replyBytes);

    // Each release of `go` asks the script thread for one batch of round trips.
    std::counting_semaphore<> go(0);
    std::atomic<bool> batchDone{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::thread script([&] {
        const std::vector<unsigned char> payload(requestPayload, 0x01);
        // stop is looked at after each wake-up, so ending the thread takes one more release after
        // stop is set.
        for (go.acquire(); !stop; go.acquire()) {
            // After a failure the rest of the batch is skipped, yet batchDone is still set, so the
            // main thread does not hang.
            for (int i = 0; i < roundTripsPerIteration && !failed; ++i) {
                VqMessage request(0, acCallMethod, payload.data(), requestPayload);
                VqMessage reply(0);
                const VqMessenger::SyncResult result = messenger->sendSync(&request, &reply, 30000);
                if (result != VqMessenger::ssAnswered || reply.size != replyPayload)
                    failed = true;
            }
            batchDone = true;
        }
    });
    for (auto _ : state) {
        // Clearing the flag must come before the release. The other way round, a batch that
        // finished quickly could have its true overwritten, and the wait below would never end.
        batchDone = false;
        go.release();
        while (!batchDone) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            loop->DispatchTimeout(10);
        }
    }
    if (failed)
        state.SkipWithError("a request was not answered");
    // stop is set before the release; otherwise the thread could wake, see false and start a batch
    // while nobody runs the loop.
    stop = true;
    go.release();
    script.join();
    messenger->disconnect();
    // Shutting the socket down ends the agent's blocking read, so join returns. The descriptor is
    // closed only after that, when no thread uses it.
    shutdown(agentSocket, SHUT_RDWR);
    agent.join();
    close(agentSocket);
    messenger.reset();
    server->Destroy();
    state.SetItemsProcessed(state.iterations() * roundTripsPerIteration);
}

class BenchApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
};

} // namespace

// Real time is measured because much of the work and waiting happens outside the main thread,
// whose CPU time would leave it out.
BENCHMARK(BM_RawLoopbackPingPong)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendSyncRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    // The toolkit gets an empty argument list; the real arguments go to the benchmark library
    // below.
    int wxArgc = 0;
    if (!wxEntryStart(wxArgc, static_cast<wxChar**>(nullptr)) || !wxAppConsole::GetInstance()->CallOnInit())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxAppConsole::GetInstance()->OnExit();
    wxEntryCleanup();
    return 0;
}
