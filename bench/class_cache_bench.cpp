// The class cache at the bound of stored descriptions (sixteen descriptions of 1,040,000 bytes, as
// `vqsimapp --hostile many-classes --class-count 16 --class-size 1040000` sends them): reading it when
// a project opens, merging an application's one class into it and encoding the class files sent to
// each application that connects.

#include "vqagentcmd.h"
#include "vqmessage.h"
#include "vqs/vqsenv.h"
#include "vqs/vqsrti.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Omrel::VQS;

namespace {

// What vqsimapp sends: one description grown with methods to the size.
std::wstring grownClass(int index, size_t size)
{
    std::wstring text = L"<ClassInfo Name=\"Many" + std::to_wstring(index) +
                        L"\" Extends=\"FlexButton\"><Methods><Method Name=\"press\"/>";
    const std::wstring end = L"</Methods><Properties><Property Name=\"count\"/></Properties></ClassInfo>";
    for (int method = 0; text.size() + end.size() < size; ++method)
        text += L"<Method Name=\"m" + std::to_wstring(method) + L"\"/>";
    return text + end;
}

const std::wstring oneClass = L"<ClassInfo Name=\"LoginForm\" Extends=\"FlexPanel\"><Methods><Method "
                              L"Name=\"login\"/></Methods></ClassInfo>";

const std::filesystem::path projectFolder =
    std::filesystem::temp_directory_path() / ("vanquil-class-cache-bench-" + std::to_string(getpid()));

// The project's class folder, its cache filled once.
const std::wstring& classFolder()
{
    static const std::wstring folder = [] {
        const std::filesystem::path dir = projectFolder / "classinfo";
        std::filesystem::create_directories(projectFolder);
        Omrel::Containers::Vector<std::wstring> texts;
        for (int i = 0; i < 16; ++i)
            texts.push_back(grownClass(i, 1040000));
        vqsEnv.addProjectCustomXMLs(dir.wstring(), texts);
        vqsEnv.clearProjectCustom();
        return dir.wstring();
    }();
    return folder;
}

void BM_ReadCache(benchmark::State& state)
{
    const std::wstring& folder = classFolder();
    for (auto _ : state) {
        vqsEnv.reloadProjectCustom(folder);
        state.PauseTiming();
        vqsEnv.clearProjectCustom();
        state.ResumeTiming();
    }
}

void BM_MergeOneClass(benchmark::State& state)
{
    const std::wstring& folder = classFolder();
    vqsEnv.reloadProjectCustom(folder);
    for (auto _ : state)
        vqsEnv.addProjectCustomXMLs(folder, {oneClass});
    vqsEnv.clearProjectCustom();
}

void BM_EncodeClassFiles(benchmark::State& state)
{
    vqsEnv.reloadProjectCustom(classFolder());
    const VqsEnvClassFiles files = vqsEnv.getDualData().value_or(VqsEnvClassFiles());
    for (auto _ : state) {
        VqMessage message(acCustomClassList);
        message.initFromClassFiles(files);
        benchmark::DoNotOptimize(message.size);
    }
    vqsEnv.clearProjectCustom();
}

} // namespace

BENCHMARK(BM_ReadCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MergeOneClass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EncodeClassFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    vqsRegisterAllClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(projectFolder);
    benchmark::Shutdown();
    return 0;
}
