// A 100,000-statement loop run as a debugging run does it, with the execution position's hand-off
// and the breakpoint test before every statement, against the same loop without them. The loop's
// lines alternate, so every statement enters a line and takes the breakpoint test.

#include "ide/vqbp.h"
#include "ide/vqdebugposition.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsscriptthread.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <benchmark/benchmark.h>

#include <mutex>

using namespace Omrel::VQS;

namespace {

const std::wstring scriptName = L"debug_run_bench.vqs";

VqDebugPosition debugPosition;
VqBreakpointManager breakpoints;
int breaks = 0;

void noDebugging(VqsParser*, const VqsLexerPosBase&, int) {}

void debugging(VqsParser*, const VqsLexerPosBase& pos, int)
{
    if (debugPosition.reachStatement(pos.getFileName(), pos.getLineNum(), pos.getOffset(), breakpoints))
        ++breaks;
}

void runLoop(benchmark::State& state, VqsParser::ExecCallback callback)
{
    static std::once_flag once;
    std::call_once(once, [] {
        vqsRegisterAllClasses();
        vqsSourceProvider.overrideFileContent(scriptName, L"var n = 0;\nwhile (n < 100000)\n    n = n + 1;\nn = 0;\n");
        // On the line after the loop: tested at every line the loop enters, never hit inside it.
        breakpoints.addBp(scriptName, 3);
        debugPosition.setNotify([] {});
    });
    for (auto _ : state) {
        vqsRunOnScriptStack([&] {
            VqsRuntimeErrorObserver observer;
            VqsInputStream stream(scriptName);
            VqsParser parser(&observer);
            parser.setInput(&stream);
            parser.setExecCallback(callback);
            VqsValue result;
            parser.run(result);
            benchmark::DoNotOptimize(result);
            parser.clearVars();
        });
        vqsComplexValueManager.GC();
        debugPosition.forgetLastExec();
    }
    state.counters["breaks"] = breaks;
}

void BM_LoopWithoutDebugging(benchmark::State& state) { runLoop(state, &noDebugging); }
void BM_LoopDebugging(benchmark::State& state) { runLoop(state, &debugging); }

BENCHMARK(BM_LoopWithoutDebugging)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopDebugging)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
