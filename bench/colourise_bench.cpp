// The colouriser and the breakpoint manager on a 50,000-line script, without a display: one
// colouring pass over the whole text, statement positions for breakpoints on it, and shifting
// 1,000 breakpoints after an inserted line.
#include "editor_script.h"
#include "ide/vqbp.h"
#include "misc/stc/vqscolourise.h"
#include "vqs/vqsrti.h"
#include "vqs/vqssourceprovider.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace {

// Words within a set are separated by spaces. Set 0 holds the language's words, set 1 two function
// names.
VqsKeywordLists lists()
{
    VqsKeywordLists keywords;
    keywords.set(0, "do else false for if new true while var function return");
    keywords.set(1, "trace sleep");
    return keywords;
}

// Text and keyword lists are prepared outside the timing. The style vector also outlives the
// iterations, so memory it already holds can be used again by the next pass.
void colouriseWholeScript(benchmark::State& state)
{
    const std::string text = benchScript();
    const VqsKeywordLists keywords = lists();
    std::vector<unsigned char> styles;
    for (auto _ : state) {
        colouriseVqs(text, {0, text.size(), 0}, keywords, false, styles);
        benchmark::DoNotOptimize(styles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(colouriseWholeScript)->Unit(benchmark::kMillisecond);

// The source override and the breakpoints must use this same name, as it is what ties a breakpoint
// to the script's text.
const wxString scriptName = "bench_editor.vqs";

// The library may call a benchmark function several times while it settles the iteration count,
// and two benchmarks need the script. The flag keeps registration and text generation to one time
// per process.
void cacheScript()
{
    static bool cached = false;
    if (cached)
        return;
    Omrel::VQS::vqsRegisterAllClasses();
    const std::string text = benchScript();
    Omrel::VQS::vqsSourceProvider.overrideFileContent(scriptName.ToStdWstring(),
                                                      wxString::FromUTF8(text).ToStdWstring());
    cached = true;
}

void calcPositionsOnTheScript(benchmark::State& state)
{
    cacheScript();
    VqBreakpointManager manager;
    for (int line = 0; line < 50000; line += 50)
        manager.addBp(scriptName, line);
    for (auto _ : state) {
        manager.invalidatePositions(scriptName);
        manager.calcPositions(scriptName);
    }
}
BENCHMARK(calcPositionsOnTheScript)->Unit(benchmark::kMillisecond);

// Positions are calculated once before the loop, which leaves only the lookup and the stepping in
// the timing.
void stopTestAfterCalculation(benchmark::State& state)
{
    cacheScript();
    VqBreakpointManager manager;
    for (int line = 0; line < 50000; line += 50)
        manager.addBp(scriptName, line);
    manager.calcPositions(scriptName);
    int position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.isBreakpoint(scriptName, position));
        // 37 shares no factor with 2,000,000, so the walk visits every offset below that before
        // repeating. After 1,999,998 comes 2,000,035, which wraps to 35.
        position = (position + 37) % 2000000;
    }
}
BENCHMARK(stopTestAfterCalculation);

void addLinesWithAThousandBreakpoints(benchmark::State& state)
{
    VqBreakpointManager manager;
    for (int line = 0; line < 50000; line += 50)
        manager.addBp(scriptName, line);
    for (auto _ : state) {
        manager.addLines(scriptName, 10, 11);
        manager.removeLines(scriptName, 10, 11);
    }
    state.SetLabel("one addLines and one removeLines");
}
BENCHMARK(addLinesWithAThousandBreakpoints)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Stays in scope until main returns, so the toolkit is initialised for every benchmark.
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
