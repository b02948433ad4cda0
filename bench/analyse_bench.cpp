// One analysis pass as the editor runs it on every edit: a 5,000-line and a 50,000-line script, a
// fresh Global object and lexer, the caret at the end behind a member access.

#include "analyse_script.h"
#include "vqs/vqsanalyse.h"
#include "vqs/vqserrorregister.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsrti.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

using namespace Omrel::VQS;

namespace {

void BM_AnalyseCaretAtEnd(benchmark::State& state)
{
    static std::once_flag once;
    std::call_once(once, [] { vqsRegisterAllClasses(); });
    const int lines = static_cast<int>(state.range(0));
    const std::wstring name = L"memory:analyse_bench_" + std::to_wstring(lines) + L".vqs";
    const std::wstring text = analyseScript(lines);
    vqsSourceProvider.overrideFileContent(name, text);
    ErrorRegisterObserver observer;
    VqsParser parser(&observer);
    VqsInputStream stream(name);
    int entries = 0;
    int steps = 0;
    bool memberList = false;
    for (auto _ : state) {
        observer.m_Errors.clear();
        VqsAnalyseStruct result;
        result.m_FileName = name;
        result.m_CaretPos = static_cast<int>(text.size());
        parser.clearVars();
        stream.setFileName(name);
        parser.setInput(&stream);
        parser.analyse(result);
        entries = result.m_AutoComplete.size();
        steps = static_cast<int>(result.m_StepPositions.size());
        memberList = result.m_MemberList;
        benchmark::DoNotOptimize(entries);
    }
    // Every line's steps were met and the caret found the record's members.
    if (!observer.m_Errors.empty() || !memberList || entries == 0 || steps < lines)
        state.SkipWithError("the script did not analyse cleanly");
    state.counters["steps"] = steps;
    parser.clearVars();
    vqsComplexValueManager.GC();
    vqsSourceProvider.discardFileContent(name);
}

BENCHMARK(BM_AnalyseCaretAtEnd)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
