/*
 * Builds one filter during construction and afterwards only looks nodes up in it. The filter file
 * is applied first and the run-scripts entries second, both sharing a map from hierarchy paths to
 * nodes that is filled by whichever pass first needs it. A filter file that cannot be read ends
 * construction before the entries are applied, so the caller has to test filterUnreadable before
 * starting a run.
 */
#include "ide/batch/projectdpfiltered.h"

#include "omrellib/_debug.h"
#include "vqproject.h"
#include "vqs/vqsfilebytes.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

DBG_UNIT_REGISTER()

VqProjectDPFiltered::VqProjectDPFiltered(VqProject* project, const wxString& runFilterFile,
                                         const VqEnableDisableEntries* entries)
    : VqProjectDPBase(project)
{
    Omrel::Containers::Map<wxString, VqProjectNode> cache;
    if (!runFilterFile.empty()) {
        const wxFileName name = absoluteFileName(wxFileName(runFilterFile), wxString());
        // Whatever is there counts as a filter file; what is not a readable file stops the run.
        if (name.Exists()) {
            applyFilterFile(name.GetFullPath(), cache);
            if (filterUnreadable)
                return;
        }
    }
    if (entries && !entries->empty())
        applyEntries(*entries, cache);
}

void VqProjectDPFiltered::applyFilterFile(const wxString& path, Omrel::Containers::Map<wxString, VqProjectNode>& cache)
{
    // A regular file only: a FIFO would hold the start of the run until something writes to it.
    std::string bytes;
    const Omrel::VQS::VqsFileReadResult read =
        Omrel::VQS::readFileBytes(path.ToStdWstring(), bytes, Omrel::VQS::maxSettingsFileBytes);
    if (read.result != Omrel::VQS::VqsFileRead::read) {
        filterUnreadable = true;
        filterRefusal = Omrel::VQS::fileReadReason(read, Omrel::VQS::maxSettingsFileBytes);
        return;
    }
    // The stream reads the string's memory in place, so bytes must stay alive and unchanged while
    // config parses it.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig config(stream);
    // A readable file without this group disables nothing and is no error: filterUnreadable stays
    // false and the cache stays empty.
    if (!config.HasGroup(wxS("/ProjectView")))
        return;
    config.SetPath(wxS("/ProjectView"));
    if (!config.HasGroup(wxS("DisabledScripts")))
        return;
    config.SetPath(wxS("DisabledScripts"));
    project->getRootNode().createHierarchyCache(cache);
    Omrel::Containers::Set<VqProjectNode> scripts;
    project->loadNodesSet(&config, scripts, &cache, VqProjectNode::ntScript);
    for (Omrel::Containers::Set<VqProjectNode>::Iterator it(scripts); !it.atEnd; it++) {
        filter.disableRecusive(it.key());
        filter.markParent(it.key(), false);
    }
}

void VqProjectDPFiltered::applyEntries(const VqEnableDisableEntries& entries,
                                       Omrel::Containers::Map<wxString, VqProjectNode>& cache)
{
    // Still empty when there was no filter file or it had no list of disabled scripts.
    if (cache.size() == 0)
        project->getRootNode().createHierarchyCache(cache);
    for (const VqProjectNodeEnableDisableEntry& entry : entries) {
        // An entry "Suite/Login" is looked up as "//Suite/Login"; one that already starts with
        // "//" is taken as it is.
        wxString path(entry.path);
        if (!path.StartsWith(wxS("//")))
            path = wxS("//") + path;
        VqProjectNode node;
        if (!cache.find(path, node)) {
            DBG_TRACE(L"VqProjectDPFiltered: Can't find %s node in project, ignoring...", path.wc_str());
            // An unknown path does not stop the others: it is kept for the caller and the loop
            // goes on.
            unknownEntries.push_back(path);
            continue;
        }
        // Entries change the filter one after another, on top of what the file disabled, so their
        // order matters.
        if (entry.enable)
            filter.enableRecusive(node);
        else
            filter.disableRecusive(node);
        filter.markParent(node, false);
        DBG_TRACE(L"VqProjectDPFiltered: node %s %s.", path.wc_str(), entry.enable ? L"enabled" : L"disabled");
    }
}

bool VqProjectDPFiltered::isScriptDisabled(VqProjectNode node) const
{
    // Looks for the node itself and walks no parents, so disabling a folder has to reach its
    // scripts beforehand.
    if (!filter.disabledNodes.contains(node))
        return false;
    DBG_TRACE(L"VqProjectDPFiltered: script %s disabled, skipping...", node.getHierarchyPath().wc_str());
    return true;
}
