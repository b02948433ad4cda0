// A script as large as the engine takes, in a real editor page, run by hand under Xvfb
// (xvfb-run -a build/bin/bench_editor_open): the page's load of its file, and a clean analysis result
// applied to it, which every edit brings. Prints the best of several runs of each.
#include "editor_script.h"
#include "gui_bench.h"
#include "ide/vqbp.h"
#include "ide/vqconfig.h"
#include "ide/vqscriptview.h"
#include "vqs/vqsfilebytes.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (!guibench::start(argc, argv))
        return 1;
    editPrefs.syntaxHighlight = true;
    editPrefs.autoCheckSyntax = true;
    editPrefs.fontName = "DejaVu Sans Mono";
    editPrefs.fontSize = 11;
    {
        // The long script again and again, up to the bound.
        const std::string block = benchScript();
        std::string text;
        while (text.size() + block.size() <= Omrel::VQS::maxScriptFileBytes)
            text += block;
        const wxString path = wxFileName::CreateTempFileName("vqbench");
        std::ofstream(path.fn_str(), std::ios::binary) << text;
        VqBreakpointManager manager;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 700));
        auto* view = new VqScriptView(frame, &manager);
        view->refreshPreferences();
        frame->Show();
        double load = 1e9, clean = 1e9;
        for (int run = 0; run < 3; ++run) {
            wxString loaded;
            load = std::min(load, guibench::millisecondsOf([&] {
                if (!view->LoadFromFile(path, loaded))
                    std::abort();
            }));
            AnalyseThread::Results results;
            clean = std::min(clean, guibench::millisecondsOf([&] { view->analyseEnd(results); }));
        }
        std::printf("load of a %.1f MB script: %.1f ms\n", static_cast<double>(text.size()) / (1 << 20), load);
        std::printf("clean analysis result applied to it: %.1f ms\n", clean);
        wxRemoveFile(path);
        frame->Destroy();
        wxTheApp->Yield();
    }
    wxEntryCleanup();
    return 0;
}
