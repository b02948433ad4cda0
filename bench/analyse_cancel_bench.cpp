// How long AnalyseThread::start blocks the GUI thread when a new request cancels a job midway
// through a 50,000-line script (the caret at the end), beside one whole pass of the same job.
// A plain program without a display: build/bin/bench_analyse_cancel. Prints best, median and worst.
#include "analyse_script.h"
#include "ide/analysethread.h"
#include "runner/vqrunner.h"
#include "stopwatch.h"
#include "vqs/vqsrti.h"
#include "vqs/vqssourceprovider.h"

#include <wx/init.h>

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk())
        return 1;
    Omrel::VQS::vqsRegisterAllClasses();
    runner = new VqRunnerBase;
    runner->init();
    analyseThread.init();
    // No collection after a finished job: the next job starts at once and is cancelled midway.
    analyseThread.setRandomSource([] { return 1; });

    const std::wstring name = L"memory:analyse_cancel_bench.vqs";
    const std::wstring text = analyseScript(50000);
    Omrel::VQS::vqsSourceProvider.overrideFileContent(name, text);
    const int caret = static_cast<int>(text.size());
    const auto request = [&] {
        if (!analyseThread.start(name.c_str(), caret))
            std::abort();
    };

    std::vector<double> passes;
    for (int run = 0; run < 5; ++run)
        passes.push_back(bench::millisecondsOf([&] {
            request();
            analyseThread.wait();
        }));
    const bench::Spread pass = bench::spreadOf(passes);

    std::vector<double> blocked;
    for (int run = 0; run < 21; ++run) {
        request();
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(pass.median / 2));
        blocked.push_back(bench::millisecondsOf(request));
        analyseThread.wait();
    }
    const bench::Spread cancel = bench::spreadOf(blocked);
    std::printf("whole analysis of 50,000 lines on the worker: best %.1f ms, median %.1f ms\n", pass.best, pass.median);
    std::printf("start() cancelling it midway blocks the caller: best %.3f ms, median %.3f ms, worst %.3f ms\n",
                cancel.best, cancel.median, cancel.worst);

    analyseThread.shutdown();
    Omrel::VQS::vqsSourceProvider.discardFileContent(name);
    delete runner;
    runner = nullptr;
    return 0;
}
