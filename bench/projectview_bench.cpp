// The Project pane over a large project, run by hand under Xvfb (xvfb-run -a build/bin/bench_projectview):
// 5,000 scripts in 100 groups; showing it, restoring a desktop state with every group expanded and
// half the scripts disabled, Move Up (a full rebuild), Enable Only This, and saving the state.
// Prints the time of each, the best of several runs.
#include "gui_bench.h"
#include "ide/vqmainview.h"
#include "ide/vqprojectview.h"
#include "vqproject.h"

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sstream.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

const int groupCount = 100;
const int scriptsPerGroup = 50;
const int runs = 5;

// Runs prepare outside the clock before every run, then times work alone. The smallest time is
// kept because other load can only lengthen a run; 1e300 is larger than a real timing, so the
// first run always replaces it.
double bestMilliseconds(const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        prepare();
        best = std::min(best, guibench::millisecondsOf(work));
    }
    return best;
}

std::string projectText()
{
    // Only the project file is written to disk. The script paths are plain names such as
    // g3/s7.vqs, relative to the project, and this benchmark creates no such files.
    std::string text = "<Project App=\"Vanquil\" Version=\"1.0\"><Scripts>";
    for (int g = 0; g < groupCount; ++g) {
        text += "<Group Label=\"Group " + std::to_string(g) + "\"><Scripts>";
        for (int s = 0; s < scriptsPerGroup; ++s)
            text += "<Script File=\"g" + std::to_string(g) + "/s" + std::to_string(s) + ".vqs\"/>";
        text += "</Scripts></Group>";
    }
    return text + "</Scripts></Project>";
}

// Every group expanded, every second script disabled, the last script selected.
std::string desktopText()
{
    // Entry 1 is the root, so the groups are numbered from 2: Group 0 gets key 2 and Group 99 gets
    // key 101.
    std::string text = "[ProjectView]\nSelected=//Group 99//g99/s49.vqs\nFirstVisible=//Group 50\n"
                       "[ProjectView/ExpandedGroups]\n1=//\n";
    for (int g = 0; g < groupCount; ++g)
        text += std::to_string(g + 2) + "=//Group " + std::to_string(g) + "\n";
    text += "[ProjectView/DisabledScripts]\n";
    // The counter runs on across the groups, because a key must not repeat within a section. With
    // s = 0, 2, ... 48 each group gives 25 entries, so the keys go from 1 to 2500. The selected
    // s49 is odd and is not among them.
    int n = 0;
    for (int g = 0; g < groupCount; ++g)
        for (int s = 0; s < scriptsPerGroup; s += 2)
            text += std::to_string(++n) + "=//Group " + std::to_string(g) + "//g" + std::to_string(g) + "/s" +
                    std::to_string(s) + ".vqs\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (!guibench::start(argc, argv))
        return 1;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vanquil-bench-project.vqp";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the project opens it.
    std::ofstream(file) << projectText();
    {
        // Declared in an inner block so that the project is destroyed before wxWidgets is shut
        // down below.
        VqProject project;
        if (!project.open(file.string())) {
            std::fprintf(stderr, "cannot open %s\n", file.c_str());
            return 1;
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 800));
        auto* pane = new VqProjectView(frame);
        VqProjectTreeView* tree = pane->tree;
        frame->Show();
        // Handles the events that showing the frame has queued, to keep them out of the first
        // figure.
        wxTheApp->Yield();
        const std::string desktop = desktopText();
        const auto restore = [&] {
            // The text is parsed again on each call, so the loadView figure includes reading the
            // config.
            wxStringInputStream in(wxString::FromUTF8(desktop));
            wxFileConfig config(in);
            config.SetPath("/ProjectView");
            tree->loadView(&config, 2);
        };
        const auto nothing = [] {};

        std::printf("setRoot: %.1f ms\n", bestMilliseconds(nothing, [&] { tree->setRoot(project.getRootNode()); }));
        // The tree is rebuilt before each run, outside the clock, so that no restore starts from
        // an already restored view.
        std::printf("loadView: %.1f ms\n",
                    bestMilliseconds([&] { tree->setRoot(project.getRootNode()); }, restore));
        const auto moveUp = [&] {
            // ProcessEvent runs the handler before it returns, so the whole command falls within
            // the timing. Nothing is undone between runs: each one starts from what the run before
            // it left.
            wxCommandEvent event(wxEVT_MENU, VqProjectTreeView::ID_MOVE_UP);
            tree->GetEventHandler()->ProcessEvent(event);
        };
        std::printf("Move Up: %.1f ms\n", bestMilliseconds(nothing, moveUp));
        const auto enableOnly = [&] {
            wxCommandEvent event(wxEVT_MENU, ID_ENABLE_ONLY);
            tree->GetEventHandler()->ProcessEvent(event);
        };
        std::printf("Enable Only This: %.1f ms\n", bestMilliseconds(nothing, enableOnly));
        std::printf("saveView: %.1f ms\n", bestMilliseconds(restore, [&] {
                        wxStringInputStream empty(wxEmptyString);
                        wxFileConfig config(empty);
                        config.SetPath("/ProjectView");
                        tree->saveView(&config);
                    }));
        // Destroy() puts off deleting a top-level window, so the tree can outlive that call. It is
        // given an empty root first, while the project is still alive.
        tree->setRoot(VqProjectNode());
        frame->Destroy();
        wxTheApp->Yield();
    }
    std::filesystem::remove(file);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
