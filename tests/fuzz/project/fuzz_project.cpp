// Opens any bytes as a project file, reads it as the runner and the project tree do, saves it
// under another name and opens what was saved: a project Vanquil saved must open again.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"

#include "vqproject.h"
#include "vqprojectdp.h"

#include <cstddef>
#include <cstdint>

namespace {

void readOptions(VqProjectOptions& options)
{
    (void)options.appLoadType();
    (void)options.sdkVer();
    (void)options.loaderURL();
    (void)options.launchParam();
    (void)options.closeBrowser();
    (void)options.waitForAgent();
    (void)options.launchBrowser();
    (void)options.acceptConnectionAlways();
    (void)options.allowMultiConnection();
}

void readTree(VqProject& project)
{
    Omrel::Containers::Map<wxString, VqProjectNode> nodes;
    project.getRootNode().createHierarchyCache(nodes);
    for (Omrel::Containers::Map<wxString, VqProjectNode>::Iterator it(nodes); !it.atEnd; it++) {
        const VqProjectNode node = it.data();
        const wxString name = node.getName();
        project.getRelativeFileName(node.getFileName().GetFullPath());
        if (node.getType() == VqProjectNode::ntGroup || node.getType() == VqProjectNode::ntScript)
            fuzz::check(!node.getParent().findSubNode(name).isNull(), "a group finds its child by the child's name");
    }
    const VqProjectDPBase provider(&project);
    for (VqProjectNode script = provider.getFirstScript(); !script.isNull(); script = provider.getNextScript(script))
        (void)script.getFileName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    const std::filesystem::path input = fuzz::writeScratchFile("input.vqp", fuzz::bytesOf(data, size));
    VqProject project;
    if (!project.open(wxString(input.wstring())))
        return 0;
    readOptions(*project.options());
    readTree(project);

    // A save may be refused, but what is saved must open again.
    const std::filesystem::path copy = fuzz::scratchPath("saved/copy.vqp");
    if (!project.save(wxString(copy.wstring())))
        return 0;
    VqProject reopened;
    fuzz::check(reopened.open(wxString(copy.wstring())), "a saved project opens again");
    readTree(reopened);
    return 0;
}
