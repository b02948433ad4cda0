// RegExp.test in a loop of 100,000 calls on one pattern, with the compiled pattern kept by the
// object; and the same loop compiling the pattern for every call. The engine keeps a small cache
// of recent patterns per thread, so the second loop cycles through 64 variants of the pattern
// (each with an alternative that never matches) to pay for a real compilation every time.

#include "vqs/vqsregexp.h"
#include "vqs/vqsregexpengine.h"

#include <benchmark/benchmark.h>

using namespace Omrel::VQS;

namespace {

constexpr int calls = 100000;
const wchar_t* const subject = L"write to someone@example.com today";
// With capture groups, whose dissection is most of a match's cost, and without.
const wchar_t* const patterns[] = {L"\\m(\\w+)@(\\w+)\\.com\\M", L"\\m\\w+@\\w+\\.com\\M"};

void BM_RegExpTestKeptPattern(benchmark::State& state)
{
    VqsValue re = VqsRegExpClass::constructorFuncImp();
    static_cast<VqsRegExpImp*>(re.getImp())->RegExp(nullptr, VqsValue(patterns[state.range(0)]), VqsValue(L"i"));
    const VqsValueVector args{VqsValue(subject)};
    for (auto _ : state)
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(re.callMethod(nullptr, L"test", args));
    state.SetItemsProcessed(state.iterations() * calls);
}

void BM_RegExpTestCompiledEveryCall(benchmark::State& state)
{
    std::vector<std::wstring> variants;
    for (int k = 0; k < 64; ++k)
        variants.push_back(std::wstring(patterns[state.range(0)]) + L"|^#" + std::to_wstring(k) + L"#$");
    const std::wstring text = subject;
    std::vector<VqsRegExpSpan> spans;
    for (auto _ : state)
        for (int i = 0; i < calls; ++i) {
            const VqsCompiledRegExp compiled(variants[i % 64], VqsCompiledRegExp::ignoreCase);
            benchmark::DoNotOptimize(compiled.match(text, spans));
        }
    state.SetItemsProcessed(state.iterations() * calls);
}

} // namespace

BENCHMARK(BM_RegExpTestKeptPattern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegExpTestCompiledEveryCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
