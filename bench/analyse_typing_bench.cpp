// The IDE's editor under Xvfb (xvfb-run -a build/bin/bench_analyse_typing): a burst of keystrokes
// typed at the end of a 5,000-line and a 50,000-line script, and the time from the last keystroke
// reaching the page to the analysis of the finished text being applied to it (its error marked).
// Prints best, median and worst of several bursts each.
#include "analyse_script.h"
#include "gui_bench.h"
#include "ide/analysethread.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"
#include "support/temp_dir.h"
#include "vqs/vqsrti.h"
#include "vqs/vqssourceprovider.h"

#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the event loop until the condition holds; aborts after a minute.
void runUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "no analysis result within a minute\n");
            std::abort();
        }
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        // Keystrokes from the display reach the control through the toolkit's own loop.
        wxTheApp->Yield(true);
    }
}

bench::Spread typingToMarks(VqMainView* frame, VqScriptView* view, int lines)
{
    const wxString base(analyseScript(lines) + L";\n");
    const wxString burst = "var typed = 1 +;";  // ends in an error, so the last result marks it
    const int finalCaret = static_cast<int>((base + burst).length());
    bool finalApplied = false;
    // Bound after the frame's handler, so it runs first; the frame applies the result when it skips.
    const auto onEnd = [&](wxThreadEvent& event) {
        const AnalyseThread::Results* results = analyseThread.getResults();
        finalApplied = results && results->m_CaretPos == finalCaret;
        event.Skip();
    };
    frame->Bind(VQ_ANALYSE_END_EVT, onEnd);
    wxUIActionSimulator sim;
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        view->SetText(base);
        view->GotoPos(view->GetLength());
        view->SetFocus();
        finalApplied = false;
        runUntil([&] { return !analyseThread.isBusy() && !wxTheApp->Pending() && !wxTheApp->HasPendingEvents(); });
        const int expected = view->GetLength() + static_cast<int>(burst.utf8_str().length());
        sim.Text(burst.utf8_str());
        Clock::time_point lastKey;
        runUntil([&] {
            if (lastKey == Clock::time_point() && view->GetLength() == expected)
                lastKey = Clock::now();
            return finalApplied;
        });
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - lastKey).count());
        if (view->MarkerNext(view->GetLineCount() - 1, 1 << VqScriptView::mkSyntaxError) < 0) {
            std::fprintf(stderr, "the typed error was not marked\n");
            std::abort();
        }
    }
    frame->Unbind(VQ_ANALYSE_END_EVT, onEnd);
    return bench::spreadOf(times);
}

} // namespace

int main(int argc, char** argv)
{
    // The frame reads and writes the preferences in a home of its own.
    TempDir home;
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home.path / "state").c_str(), 1);
    std::ofstream(home.path / ".Vanquil 3") << "[Updates]\nAutoCheckEnable=0\n";
    if (!guibench::start(argc, argv))
        return 1;
    Omrel::VQS::vqsRegisterAllClasses();
    runner = new VqRunnerBase;
    runner->init();
    analyseThread.init();
    runner->abortAnalysis = [] { analyseThread.terminate(); };
    {
        auto* frame = new VqMainView(wxPoint(0, 0), wxSize(900, 700), wxDEFAULT_FRAME_STYLE);
        frame->Show();
        editPrefs.syntaxHighlight = true;
        editPrefs.autoCheckSyntax = true;
        editPrefs.autoCodeComplete = true;
        editPrefs.fontName = "DejaVu Sans Mono";
        editPrefs.fontSize = 11;
        auto* view = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
        view->updateInfoData = frame;
        view->updateInfoCallback = &VqMainView::OnScriptViewUpdateInfo;
        view->refreshPreferences();
        frame->scriptNotebook->AddPage(view, "typing.vqs", true);
        for (int lines : {5000, 50000}) {
            const bench::Spread spread = typingToMarks(frame, view, lines);
            std::printf("%d lines: last keystroke to marks applied: best %.1f ms, median %.1f ms, worst %.1f ms\n",
                        lines, spread.best, spread.median, spread.worst);
        }
        frame->Destroy();
        runUntil([] { return VqMainView::mainView == nullptr; });
    }
    analyseThread.shutdown();
    Omrel::VQS::vqsSourceProvider.discardFileContent(L"typing.vqs");
    delete runner;
    runner = nullptr;
    wxEntryCleanup();
    return 0;
}
