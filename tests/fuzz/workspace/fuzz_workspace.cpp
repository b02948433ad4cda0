// Reads any bytes as the desktop file of a sample project and restores what needs no window: the
// defines, the breakpoints into a breakpoint manager, and the tree's expanded groups and run filter.
// What is written from the restored state reads back the same, and a breakpoint read is one the
// manager holds.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/sample_project.h"

#include "ide/vqbp.h"
#include "ide/vqworkspace.h"
#include "vqprojectfilter.h"

#include <wx/confbase.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// The project tree's state as a desktop file holds it, kept without the tree's window.
struct TreeState {
    Omrel::Containers::Set<VqProjectNode> expandedGroups;
    VqProjectFilter filter;

    void load(wxConfigBase* config, long version)
    {
        // The first version's state is by item indices of a tree on screen.
        if (version < 2)
            return;
        VqProject& project = fuzz::sampleProject();
        Omrel::Containers::Map<wxString, VqProjectNode> paths;
        project.getRootNode().createHierarchyCache(paths);
        if (config->HasGroup(wxS("ExpandedGroups"))) {
            config->SetPath(wxS("ExpandedGroups"));
            project.loadNodesSet(config, expandedGroups, &paths, VqProjectNode::ntRoot | VqProjectNode::ntGroup);
            config->SetPath(wxS(".."));
        }
        filter.loadDisabledScripts(config, project.getRootNode(), paths);
    }

    void save(wxConfigBase* config) const
    {
        int n = 0;
        for (decltype(expandedGroups)::Iterator it(expandedGroups); !it.atEnd; it++)
            config->Write(wxString::Format(wxS("ExpandedGroups/%d"), ++n), it.key().getHierarchyPath());
        filter.saveDisabledScripts(config, fuzz::sampleProject().getRootNode());
    }

    std::vector<VqProjectNode> disabledScripts() const
    {
        std::vector<VqProjectNode> disabled;
        for (const VqProjectNode& script : fuzz::sampleScripts())
            if (filter.disabledNodes.contains(script))
                disabled.push_back(script);
        return disabled;
    }
};

auto scriptFields(const VqWorkspace& workspace)
{
    std::vector<std::tuple<wxString, int, int, int, bool>> fields;
    for (const VqWorkspaceScript& s : workspace.scripts)
        fields.emplace_back(s.file, s.xOffset, s.firstVisibleLine, s.currentPos, s.current);
    return fields;
}

auto breakpointFields(const VqWorkspace& workspace)
{
    std::vector<std::tuple<wxString, int, bool>> fields;
    for (const VqWorkspaceBreakpoint& bp : workspace.breakpoints)
        fields.emplace_back(bp.file, bp.line, bp.enabled);
    return fields;
}

auto defineFields(const VqWorkspace& workspace)
{
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    for (const VqPredefineVariable& define : workspace.defines)
        fields.emplace_back(define.name, define.value);
    return fields;
}

// As the main window restores them: each breakpoint added, then switched off when it was off.
void restoreBreakpoints(const VqWorkspace& workspace)
{
    VqBreakpointManager manager;
    for (const VqWorkspaceBreakpoint& bp : workspace.breakpoints) {
        manager.addBp(bp.file, bp.line);
        if (!bp.enabled)
            manager.enableBp(bp.file, bp.line, false);
    }
    for (const VqWorkspaceBreakpoint& bp : workspace.breakpoints) {
        bool enabled = false;
        bool valid = false;
        fuzz::check(manager.getBp(bp.file, bp.line, enabled, valid), "a restored breakpoint is held");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    const wxString projectFile = fuzz::sampleProject().getFileName();
    const wxString desktopFile = workspaceFileName(projectFile);
    fuzz::writeScratchFile("project/sample.vqw", fuzz::bytesOf(data, size));

    VqWorkspace workspace;
    TreeState tree;
    if (!readWorkspace(desktopFile, workspace, [&tree](wxConfigBase* config, long version) {
            tree.load(config, version);
        }))
        return 0;
    restoreBreakpoints(workspace);
    // The main window writes each script under its notebook page.
    for (size_t page = 0; page < workspace.scripts.size(); ++page)
        workspace.scripts[page].page = static_cast<int>(page);

    fuzz::check(writeWorkspace(desktopFile, workspace, [&tree](wxConfigBase* config) { tree.save(config); }),
                "the desktop file is written");
    VqWorkspace again;
    TreeState treeAgain;
    fuzz::check(readWorkspace(desktopFile, again, [&treeAgain](wxConfigBase* config, long version) {
                    treeAgain.load(config, version);
                }),
                "a written desktop file reads");
    fuzz::check(scriptFields(again) == scriptFields(workspace), "open scripts read back as written");
    fuzz::check(breakpointFields(again) == breakpointFields(workspace), "breakpoints read back as written");
    fuzz::check(defineFields(again) == defineFields(workspace), "defines read back as written");
    fuzz::check(treeAgain.disabledScripts() == tree.disabledScripts(), "the run filter reads back as written");
    return 0;
}
