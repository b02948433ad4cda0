// A key typed in the middle of a script just under the bound a script may have, run by hand under Xvfb
// (xvfb-run -a build/bin/bench_editor_key): in a bare styled-text control, which is the editor's own
// cost, and in the IDE's page of that script with no run, up to the main window having handled the
// edit (the engine's copy follows it, the analysis it asks for has started). Iterations type a
// character and take it back with Backspace in turn, so the text stays at its size.
#include "editor_script.h"
#include "gui_bench.h"
#include "ide/analysethread.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqscriptview.h"
#include "runner/vqrunner.h"
#include "support/temp_dir.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqsrti.h"

#include <benchmark/benchmark.h>

#include <wx/stc/stc.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The benchmark script again and again, up to 128 bytes under the bound.
std::string nearTheBound()
{
    const std::string block = benchScript();
    std::string text;
    while (text.size() + block.size() <= Omrel::VQS::maxScriptFileBytes)
        text += block;
    text.append(Omrel::VQS::maxScriptFileBytes - 128 - text.size(), ' ');
    return text;
}

void sendKey(wxStyledTextCtrl& control, wxEventType type, int key, wxChar unicode)
{
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.m_uniChar = unicode;
    event.SetEventObject(&control);
    control.GetEventHandler()->ProcessEvent(event);
}

// One key, as the control gets it from the toolkit: a character on even iterations, Backspace on odd.
void typeOrErase(wxStyledTextCtrl& control, bool type)
{
    if (type) {
        sendKey(control, wxEVT_KEY_DOWN, 'X', 'X');
        sendKey(control, wxEVT_CHAR, 'x', 'x');
    } else {
        sendKey(control, wxEVT_KEY_DOWN, WXK_BACK, WXK_NONE);
    }
}

void keys(benchmark::State& state, wxStyledTextCtrl& control)
{
    const int length = control.GetLength();
    control.SetFocus();
    control.GotoPos(control.PositionFromLine(control.GetLineCount() / 2));
    bool type = true;
    for (auto _ : state) {
        typeOrErase(control, type);
        // The edit's reports to the main window and the analysis it asks for.
        while (wxTheApp->HasPendingEvents())
            wxTheApp->ProcessPendingEvents();
        type = !type;
    }
    if (!type)
        typeOrErase(control, false);
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
    if (control.GetLength() != length)
        state.SkipWithError("the keys did not reach the text");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The frame reads and writes the preferences in a home of its own.
    TempDir home;
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (home.path / "state").c_str(), 1);
    if (!guibench::start(argc, argv))
        return 1;
    Omrel::VQS::vqsRegisterAllClasses();
    runner = new VqRunnerBase;
    runner->init();
    analyseThread.init();
    runner->abortAnalysis = [] { analyseThread.terminate(); };
    // As a user's preferences have them unless changed.
    editPrefs.syntaxHighlight = true;
    editPrefs.autoCheckSyntax = true;
    editPrefs.autoCodeComplete = true;
    editPrefs.lineNumbers = true;
    editPrefs.fontName = "DejaVu Sans Mono";
    editPrefs.fontSize = 11;
    {
        const std::string text = nearTheBound();
        const std::filesystem::path path = home.path / "big.vqs";
        std::ofstream(path, std::ios::binary) << text;

        auto* bare = new wxFrame(nullptr, wxID_ANY, "bare", wxPoint(0, 0), wxSize(900, 700));
        auto* control = new wxStyledTextCtrl(bare, wxID_ANY);
        control->SetCodePage(wxSTC_CP_UTF8);
        control->AddTextRaw(text.data(), static_cast<int>(text.size()));
        control->EmptyUndoBuffer();
        bare->Show();
        benchmark::RegisterBenchmark("KeyInBareControl", [control](benchmark::State& state) { keys(state, *control); })
            ->Unit(benchmark::kMillisecond);

        auto* frame = new VqMainView(wxPoint(0, 0), wxSize(900, 700), wxDEFAULT_FRAME_STYLE);
        frame->Show();
        VqScriptView* page = frame->openScriptView(path.string(), true);
        if (!page)
            return 1;
        benchmark::RegisterBenchmark("KeyInIdePageWithoutRun", [page](benchmark::State& state) { keys(state, *page); })
            ->Unit(benchmark::kMillisecond);

        benchmark::RunSpecifiedBenchmarks();
        frame->Destroy();
        bare->Destroy();
        while (VqMainView::mainView)
            wxTheApp->Yield();
    }
    analyseThread.shutdown();
    delete runner;
    runner = nullptr;
    wxEntryCleanup();
    return 0;
}
