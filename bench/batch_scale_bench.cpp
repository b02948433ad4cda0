// Whole `Vanquil -b -p p.vqp -r` runs that grow with n, each in a process of its own: a script of n
// include lines of one small file, and a project whose class folder holds n small class files. The
// time is the process's wall time; "peak_MiB" is its peak resident memory; "us_per_n" is the time
// over n, which stays about the same from row to row while the cost grows with n, and grows with n
// where the cost grows with its square.

#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const projectText = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="remoteloader" sdkVer="3.5" loaderURL="" Param="" CloseBrowser="no" WaitForAgent="0" LaunchBrowser="0"/>
 </Options>
 <Scripts>
  <Script File="s.vqs"/>
 </Scripts>
</Project>
)";

struct RunCost {
    bool succeeded = false;
    double seconds = 0;
    double peakMiB = 0;
};

// One batch run of the project in the folder, with a home and an agent port of its own.
RunCost runProject(const std::filesystem::path& folder)
{
    const std::string home = (folder / "home").string();
    const std::vector<std::string> environment = {
        "HOME=" + home, "XDG_STATE_HOME=" + home + "/state", "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_DATA_HOME=" + home + "/data", "LC_ALL=C.UTF-8", "VANQUIL_DATA_DIR=" VANQUIL_DATA_DIR,
        "VANQUIL_AGENT_PORT=" + std::to_string(20000 + getpid() % 10000)};
    const std::vector<std::string> arguments = {VANQUIL_PATH, "-b", "-p", "p.vqp", "-r", "-t", "600",
                                                "-o", "out.txt"};
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        if (chdir(folder.c_str()) == 0)
            execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    RunCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    cost.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return cost;
}

void measure(benchmark::State& state, const std::filesystem::path& folder)
{
    double peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        const RunCost cost = runProject(folder);
        if (!cost.succeeded) {
            state.SkipWithError(("the run failed:\n" + readFile(folder / "out.txt")).c_str());
            return;
        }
        state.SetIterationTime(cost.seconds);
        seconds += cost.seconds;
        peak = std::max(peak, cost.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["us_per_n"] = 1e6 * seconds / static_cast<double>(state.iterations() * state.range(0));
}

void BM_ScriptOfIncludeLines(benchmark::State& state)
{
    const TempDir dir;
    std::ofstream(dir / "p.vqp") << projectText;
    std::ofstream(dir / "inc.vqs") << "count = count + 1;\n";
    {
        std::ofstream script(dir / "s.vqs");
        script << "var count = 0;\n";
        for (int64_t i = 0; i < state.range(0); ++i)
            script << "include \"./inc.vqs\";\n";
        script << "trace(\"count\", count);\n";
    }
    measure(state, dir.path);
}

void BM_ClassFolderOfSmallFiles(benchmark::State& state)
{
    const TempDir dir;
    std::ofstream(dir / "p.vqp") << projectText;
    std::ofstream(dir / "s.vqs") << "trace(\"run\");\n";
    std::filesystem::create_directories(dir / "classinfo");
    for (int64_t i = 0; i < state.range(0); ++i)
        std::ofstream(dir / "classinfo" / ("c" + std::to_string(i) + ".xml"))
            << "<AllClasses><ClassInfo Name=\"C" << i << "\"/></AllClasses>\n";
    measure(state, dir.path);
}

} // namespace

BENCHMARK(BM_ScriptOfIncludeLines)
    ->Arg(10000)->Arg(20000)->Arg(40000)->Arg(100000)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassFolderOfSmallFiles)
    ->Arg(10000)->Arg(20000)->Arg(50000)->Arg(100000)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
