// A project of 5,000 scripts in nested groups: opening it, walking every script through the
// provider, and loading a run filter of 1,000 paths.
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectfilter.h"

#include <benchmark/benchmark.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// 10 top groups × 10 subgroups × 5 inner groups × 10 scripts.
constexpr int topGroups = 10;
constexpr int subGroups = 10;
constexpr int innerGroups = 5;
constexpr int scriptsPerGroup = 10;
// This is every fifth of the 5,000 scripts, which puts two in each inner group.
constexpr int filterPaths = 1000;

// Writes the project file into a temporary folder of its own and keeps the matching filter text in
// memory. The destructor removes the folder with everything in it.
struct Fixture {
    Fixture()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "vanquil-bench-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs a buffer it may
        // change.
        folder = mkdtemp(templ.data());
        file = folder + "/big.vqp";
        // The stream is local to the constructor, so the file is flushed and closed before a
        // benchmark opens it.
        std::ofstream out(file);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n <Scripts>\n";
        int n = 0;
        wxString config = "[ProjectView/DisabledScripts]\n";
        for (int t = 0; t < topGroups; ++t) {
            out << "  <Group Label=\"Top" << t << "\"><Scripts>\n";
            for (int s = 0; s < subGroups; ++s) {
                out << "   <Group Label=\"Sub" << s << "\"><Scripts>\n";
                for (int i = 0; i < innerGroups; ++i) {
                    out << "    <Group Label=\"Inner" << i << "\"><Scripts>\n";
                    // n runs on through all groups, so script names are unique. Top group 1,
                    // subgroup 2, inner group 3 and k = 5 give 500 + 100 + 30 + 5 = 635, hence
                    // tests/t1/s2/script635.vqs.
                    for (int k = 0; k < scriptsPerGroup; ++k, ++n) {
                        const std::string script = "tests/t" + std::to_string(t) + "/s" + std::to_string(s) + "/script" +
                                                   std::to_string(n) + ".vqs";
                        out << "     <Script File=\"" << script << "\"/>\n";
                        // Entry numbers start at 1 and have no gaps: script 635 becomes entry 635
                        // / 5 + 1 = 128. The path is made of the group labels and the File value
                        // as written to the project, so the two must be changed together.
                        if (n % 5 == 0 && n / 5 < filterPaths)
                            config += wxString::Format("%d=//Top%d//Sub%d//Inner%d//%s\n", n / 5 + 1, t, s, i, script);
                    }
                    out << "    </Scripts></Group>\n";
                }
                out << "   </Scripts></Group>\n";
            }
            out << "  </Scripts></Group>\n";
        }
        out << " </Scripts>\n</Project>\n";
        filterText = config;
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string file;
    wxString filterText;
};

Fixture& fixture()
{
    // The order of these statics matters: the toolkit is initialised before the fixture is built
    // and, as statics are destroyed in reverse, outlives it.
    static wxInitializer initializer;
    static Fixture f;
    return f;
}

void BM_OpenProject(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // The project is local to the iteration, so tearing down its tree is timed as well as
        // opening it.
        VqProject project;
        if (!project.open(f.file))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(project.rootElement);
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_WalkScriptsWithProvider(benchmark::State& state)
{
    Fixture& f = fixture();
    VqProject project;
    if (!project.open(f.file))
        state.SkipWithError("open failed");
    // Project and provider are set up before the loop, which leaves only the walk in the timing.
    VqProjectDPBase provider(&project);
    int count = 0;
    for (auto _ : state) {
        // The count starts again with each pass, so the counter reports the scripts of one walk
        // and not a total.
        count = 0;
        for (VqProjectNode n = provider.getFirstScript(); !n.isNull(); n = provider.getNextScript(n))
            benchmark::DoNotOptimize(n.getFileName()), ++count;
    }
    state.counters["scripts"] = count;
}
BENCHMARK(BM_WalkScriptsWithProvider)->Unit(benchmark::kMillisecond);

void BM_LoadFilter(benchmark::State& state)
{
    Fixture& f = fixture();
    VqProject project;
    if (!project.open(f.file))
        state.SkipWithError("open failed");
    // The node tree is shared by all passes, while the configuration, the cache and the filter are
    // made anew in each, so parsing the text and building the cache are part of the time.
    VqProjectNode root = project.getRootNode();
    int disabled = 0;
    for (auto _ : state) {
        wxStringInputStream in(f.filterText);
        wxFileConfig config(in);
        // The path stops at the parent of the DisabledScripts group that the fixture wrote.
        config.SetPath("/ProjectView");
        Omrel::Containers::Map<wxString, VqProjectNode> cache;
        // The cache has to be filled from the same root before the filter is loaded with both.
        root.createHierarchyCache(cache);
        VqProjectFilter filter;
        filter.loadDisabledScripts(&config, root, cache);
        disabled = filter.disabledNodes.size();
    }
    // This shows the last pass's number of disabled nodes, to be held against the 1,000 paths in
    // the text.
    state.counters["disabled"] = disabled;
}
BENCHMARK(BM_LoadFilter)->Unit(benchmark::kMillisecond);

} // namespace
