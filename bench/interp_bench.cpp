// The interpreter on whole scripts, run in-process: a counting loop with arithmetic, recursive
// calls, a string built piece by piece, and a sort of numbers in the default order.
// interp_bench.sh runs the same programs as whole Vanquil -b processes, beside duk.

#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsscriptthread.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"
#include "omrellib/_utf8.h"

#include <benchmark/benchmark.h>

#include <mutex>

using namespace Omrel::VQS;

namespace {

void runScript(benchmark::State& state, const char* file)
{
    static std::once_flag once;
    std::call_once(once, [] { vqsRegisterAllClasses(); });
    const std::wstring path = Omrel::fromUtf8(std::string(VANQUIL_BENCH_SCRIPTS) + "/" + file);
    for (auto _ : state) {
        vqsRunOnScriptStack([&] {
            VqsRuntimeErrorObserver observer;
            VqsInputStream stream(path);
            VqsParser parser(&observer);
            parser.setInput(&stream);
            VqsValue result;
            parser.run(result);
            benchmark::DoNotOptimize(result);
            parser.clearVars();
        });
        vqsComplexValueManager.GC();
    }
}

void BM_Loop1M(benchmark::State& state) { runScript(state, "loop.vqs"); }
void BM_Fib27(benchmark::State& state) { runScript(state, "fib.vqs"); }
void BM_String100k(benchmark::State& state) { runScript(state, "string.vqs"); }
void BM_Sort100k(benchmark::State& state) { runScript(state, "sort.vqs"); }

BENCHMARK(BM_Loop1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_String100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sort100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
