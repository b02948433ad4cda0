// Tokenising a 10,000-line script, and line/column queries near its end.
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqslexer.h"
#include "vqs/vqssourceprovider.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Omrel::VQS;

namespace {

// Every benchmark here gets its script through this name. The static initialiser runs on the first
// call alone, so the text is built and registered once, and later calls cost next to nothing
// inside a timed loop.
const std::wstring& scriptName()
{
    static const std::wstring name = [] {
        std::wstring text;
        for (int i = 0; i < 10000; ++i) {
            // The five shapes take turns, 2,000 lines each, and between them cover comments, an
            // escape in a string, a number with an exponent and operators of two characters.
            switch (i % 5) {
            case 0:
                text += L"// step " + std::to_wstring(i) + L" of the login test\r\n";
                break;
            case 1:
                text += L"var user" + std::to_wstring(i) + L" = \"name\\t" + std::to_wstring(i) + L"\";\r\n";
                break;
            case 2:
                text += L"if (count <= 12.5e1 && flag != null) { total = total + 3; }\r\n";
                break;
            case 3:
                text += L"locator(\"Button\", {label: 'Login'}) => click();\r\n";
                break;
            default:
                text += L"while (i < 10) { waitfor(ready == true, 500); i++; }\r\n";
            }
        }
        const std::wstring file = L"memory:bench.vqs";
        // The content has to be registered before the name is returned, because callers open the
        // name straight away.
        vqsSourceProvider.overrideFileContent(file, text);
        return file;
    }();
    return name;
}

void BM_TokeniseScript(benchmark::State& state)
{
    VqsInputStream stream(scriptName());
    VqsRuntimeErrorObserver observer;
    VqsLexer lexer(&stream, &observer, VqsKeywordCount, VqsKeywords);
    int64_t tokens = 0;
    for (auto _ : state) {
        // The pass before read the stream to its end, so both the stream and the lexer are set
        // back before tokens are counted again.
        stream.setFileName(scriptName());
        lexer.reset();
        while (lexer.getNextToken() != VqsLexer::ttEOF)
            ++tokens;
    }
    // The count runs over all iterations; kIsRate divides it by the measured time.
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokeniseScript)->Unit(benchmark::kMillisecond);

void BM_LineColumnAtEnd(benchmark::State& state)
{
    const int end = static_cast<int>(vqsSourceProvider.getFileContent(scriptName(), false).size());
    int offset = end - 1;
    for (auto _ : state) {
        const VqsLexerPosUnmanaged pos(offset, scriptName());
        benchmark::DoNotOptimize(pos.getLineNum());
        benchmark::DoNotOptimize(pos.getColNum());
        // Successive queries never ask for the same offset. Both offsets lie in the last line,
        // which is 54 characters long: end - 1 is its line feed, at index 53, and end - 40 is
        // index 14.
        offset = offset == end - 1 ? end - 40 : end - 1;
    }
}
BENCHMARK(BM_LineColumnAtEnd);

void BM_Pos2DescrAtEnd(benchmark::State& state)
{
    // The stream is made outside the loop, so the timing covers just the description of one fixed
    // position, the last character.
    VqsInputStream stream(scriptName());
    const int end = static_cast<int>(vqsSourceProvider.getFileContent(scriptName(), false).size());
    for (auto _ : state)
        benchmark::DoNotOptimize(stream.pos2descr(end - 1));
}
BENCHMARK(BM_Pos2DescrAtEnd);

} // namespace
