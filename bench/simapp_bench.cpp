// Label reads per second from a script run by `Vanquil -b` against the simulated application, two
// processes on loopback, beside a raw loopback ping-pong between two processes. The script times
// its own reads, so the launch and the agent's handshake stay out of the figure.

#include "loopback.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

// Used for the script's loop and handed to the raw ping-pong as well, so the two figures can be
// set side by side.
constexpr int readsPerRun = 5000;

const char* const projectText = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" Param="vqsimapp" CloseBrowser="1" WaitForAgent="1" LaunchBrowser="1"/>
 </Options>
 <Scripts>
  <Script File="reads.vqs"/>
 </Scripts>
</Project>
)";

void BM_ScriptLabelReadsThroughBatchRun(benchmark::State& state)
{
    const TempDir dir;
    std::ofstream(dir / "reads.vqp") << projectText;
    // The first read of the label comes before the script takes its start time, so whatever only
    // the first access costs is not counted.
    std::ofstream(dir / "reads.vqs") << "var status = LoginForm(\"Login\") -> FlexLabel(\"status\");\n"
                                        "status => text;\n"
                                        "var start = new Date().getTime();\n"
                                        "for (var i = 0; i < "
                                     << readsPerRun
                                     << "; i++)\n"
                                        "    status => text;\n"
                                        "trace(\"reads took\", new Date().getTime() - start, \"ms\");\n";
    const std::string bin = std::filesystem::path(VANQUIL_PATH).parent_path().string();
    // HOME and XDG_STATE_HOME are relative to the temporary directory entered by cd, which keeps
    // the run away from the user's own settings. The program's directory leads PATH, so the bare
    // command name in the project is looked up there first.
    const std::string command = "cd '" + dir.path.string() + "' && env -u DISPLAY HOME=. XDG_STATE_HOME=state PATH='" +
                                bin + "':\"$PATH\" " + VANQUIL_PATH + " -b -p reads.vqp -r -o out.txt";
    const std::regex took("reads took (\\d+) ms");
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        std::smatch match;
        // The match keeps iterators into this string, so it has to be a named variable that lives
        // until match[1] has been read.
        const std::string out = readFile(dir / "out.txt");
        if (status != 0 || !std::regex_search(out, match, took)) {
            state.SkipWithError(("the run failed:\n" + out).c_str());
            return;
        }
        // The library expects seconds: a trace of 250 ms is reported as 0.25. This time counts
        // only because the benchmark is registered with UseManualTime.
        state.SetIterationTime(std::stod(match[1]) / 1000.0);
    }
    state.SetItemsProcessed(state.iterations() * readsPerRun);
}

void BM_RawLoopbackPingPongBetweenProcesses(benchmark::State& state)
{
    const LoopbackPair pair;
    const pid_t agent = fork();
    if (agent == 0) {
        answerRawPings(pair.server);
        // _exit skips the exit handlers and stdio buffers that the child inherited from the
        // benchmark process.
        _exit(0);
    }
    sendRawPings(state, pair.client, readsPerRun);
    // After fork the child holds a copy of this descriptor too, so closing it here would not end
    // the connection; shutdown does so for both processes. It must come before waitpid, which
    // would otherwise wait for a child still expecting pings.
    shutdown(pair.client, SHUT_RDWR);
    waitpid(agent, nullptr, 0);
}

} // namespace

BENCHMARK(BM_ScriptLabelReadsThroughBatchRun)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// Wall time is measured because waiting for the other process uses no processor time here.
BENCHMARK(BM_RawLoopbackPingPongBetweenProcesses)->UseRealTime()->Unit(benchmark::kMillisecond);
