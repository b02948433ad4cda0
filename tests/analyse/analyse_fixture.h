#pragma once
// The analysis worker over a runner with a project set, its end events counted by a handler of the
// test's own, and scripts held in the source provider under names of the test.

#include "ide/analysethread.h"
#include "support/runner_fixture.h"
#include "support/trace_log.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <algorithm>

class EndEventCounter : public wxEvtHandler {
public:
    EndEventCounter() { Bind(VQ_ANALYSE_END_EVT, &EndEventCounter::onEnd, this); }

    int count = 0;
    // The script name of the record each event found; empty when the event found no record.
    std::vector<std::wstring> seenNames;

private:
    void onEnd(wxThreadEvent&)
    {
        ++count;
        const AnalyseThread::Results* results = analyseThread.getResults();
        seenNames.push_back(results ? results->scriptName : std::wstring());
    }
};

class AnalyseTest : public RunnerTest {
protected:
    AnalyseTest()
    {
        setProject();
        analyseThread.init();
        analyseThread.setEndHandler(&events, wxID_ANY);
        runner->abortAnalysis = [] { analyseThread.terminate(); };
    }
    ~AnalyseTest() override
    {
        analyseThread.shutdown();
        analyseThread.setEndHandler(nullptr, wxID_ANY);
        analyseThread.setRandomSource([] { return std::rand(); });
        analyseThread.setCollector([] { Omrel::VQS::vqsComplexValueManager.GC(); });
        for (const std::wstring& name : held)
            Omrel::VQS::vqsSourceProvider.discardFileContent(name);
    }

    // Editor text held for a name that has no file.
    std::wstring hold(const std::string& name, const std::wstring& text)
    {
        const std::wstring path = (dir / name).wstring();
        Omrel::VQS::vqsSourceProvider.overrideFileContent(path, text);
        held.push_back(path);
        return path;
    }
    // A script whose analysis takes long enough to be cancelled while it runs.
    std::wstring holdLongScript(const std::string& name) { return holdStatements(name, 200000); }
    // A script whose analysis outlasts what the main thread does meanwhile, for a test that waits for it to
    // end: the long one's analysis takes a busy sanitizer build minutes.
    std::wstring holdScriptToAwait(const std::string& name) { return holdStatements(name, 20000); }
    std::wstring holdStatements(const std::string& name, int count)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += L"var v" + std::to_wstring(i % 97) + L" = v" + std::to_wstring(i % 89) + L" + 1;\n";
        return hold(name, text);
    }
    int traced(const std::string& text) const
    {
        const std::vector<std::string> lines = trace.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    // Waits until the worker has begun its jobs'th analysis.
    bool analysisBegun(int jobs) { return pumpUntil([&] { return traced("AnalyseThread: starting analysis") >= jobs; }); }
    // Waits until the worker is back waiting after its jobs'th job, then handles the events it posted.
    // The wait handles none: the end event of a job that finished before a later request, handled while
    // that later job runs, would find no record. A long script's analysis takes a busy sanitizer build
    // most of a minute, so the wait is longer.
    bool idleAfter(int jobs)
    {
        return waitUntil([&] { return traced("AnalyseThread: waiting for analyse job") >= jobs + 1; },
                         3 * testPatience, std::chrono::milliseconds(10)) &&
               handleQueuedEvents();
    }

    TraceLog trace;
    EndEventCounter events;
    std::vector<std::wstring> held;
};
