/*
 * Builds one project on first use and hands out the same object from then on, so changes a caller
 * makes to it stay for later callers. The one-time initialiser saves the empty project, writes
 * each script file, adds its node and saves again; the script list comes from walking that tree.
 */
#include "harness/sample_project.h"

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"

namespace fuzz {

namespace {

void addScript(VqProjectNode group, const std::string& file)
{
    // Written first, so the node names a file that exists.
    writeScratchFile("project/" + file, "Global.print(\"" + file + "\");\n");
    check(!group.addScript(wxFileName(wxString::FromUTF8(scratchPath("project/" + file).string()))).isNull(),
          "the sample project takes its script");
}

} // namespace

VqProject& sampleProject()
{
    static VqProject project;
    static const bool made = [] {
        startToolkit();
        check(project.create(), "the sample project is made");
        check(project.save(wxString::FromUTF8(scratchPath("project/sample.vqp").string())),
              "the sample project is saved");
        VqProjectNode root = project.getRootNode();
        VqProjectNode smoke = root.addGroup(wxS("Smoke"));
        addScript(smoke, "login.vqs");
        VqProjectNode deep = smoke.addGroup(wxS("Deep"));
        addScript(deep, "a$b.vqs");
        addScript(deep, "space name.vqs");
        (void)smoke.addGroup(wxS("Empty"));
        VqProjectNode regression = root.addGroup(wxS("Regression"));
        // The name holds a folder, which scratchPath makes on the way.
        addScript(regression, "sub/nested.vqs");
        addScript(root, "top.vqs");
        check(project.save(), "the sample project is saved with its tree");
        return true;
    }();
    (void)made;
    return project;
}

std::vector<VqProjectNode> sampleScripts()
{
    std::vector<VqProjectNode> scripts;
    // The walk starts at the root and ends at the first null node.
    for (VqProjectNode script = sampleProject().getRootNode().getNextScript(); !script.isNull();
         script = script.getNextScript())
        scripts.push_back(script);
    return scripts;
}

} // namespace fuzz
