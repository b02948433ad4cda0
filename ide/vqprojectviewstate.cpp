// The Project pane tree's state in the project desktop file: selection, scroll position, expanded
// groups and disabled scripts; version 1 files by item indices tied to the tree by a label check.
#include "ide/vqlabelcheck.h"
#include "ide/vqprojectview.h"
#include "vqproject.h"

#include <wx/config.h>

#include <vector>

namespace {

// Names as written: a "$" in a label is no variable to expand.
wxString readPath(wxConfigBase* config, const wxString& key)
{
    const bool expanding = config->IsExpandingEnvVars();
    config->SetExpandEnvVars(false);
    const wxString path = config->Read(key, wxString());
    config->SetExpandEnvVars(expanding);
    return path;
}

} // namespace

void VqProjectTreeView::saveView(wxConfigBase* config)
{
    const VqProjectNode selected = getNode(GetSelection());
    if (!selected.isNull())
        config->Write(wxS("Selected"), selected.getHierarchyPath());
    const VqProjectNode firstVisible = getNode(GetFirstVisibleItem());
    if (!firstVisible.isNull())
        config->Write(wxS("FirstVisible"), firstVisible.getHierarchyPath());
    saveExpandedGroups(config);
    filter.saveDisabledScripts(config, rootNode);
}

void VqProjectTreeView::saveExpandedGroups(wxConfigBase* config)
{
    int n = 0;
    for (decltype(expandedGroups)::Iterator it(expandedGroups); !it.atEnd; it++)
        config->Write(wxString::Format(wxS("ExpandedGroups/%d"), ++n), it.key().getHierarchyPath());
}

void VqProjectTreeView::loadExpandedGroups(wxConfigBase* config, Omrel::Containers::Map<wxString, VqProjectNode>& paths)
{
    if (!config->HasGroup(wxS("ExpandedGroups")))
        return;
    const wxString oldPath = config->GetPath();
    config->SetPath(wxS("ExpandedGroups"));
    rootNode.project->loadNodesSet(config, expandedGroups, &paths, VqProjectNode::ntRoot | VqProjectNode::ntGroup);
    config->SetPath(oldPath);
}

void VqProjectTreeView::loadView(wxConfigBase* config, long version)
{
    if (version < 2) {
        loadViewVersion1(config);
        return;
    }
    if (rootNode.isNull())
        return;
    Omrel::Containers::Map<wxString, VqProjectNode> paths;
    rootNode.createHierarchyCache(paths);
    wxString selected = readPath(config, wxS("Selected"));
    wxString firstVisible = readPath(config, wxS("FirstVisible"));
    // Older files of this version separated the names with tabs.
    if (version == 2) {
        selected.Replace(wxS("\t"), wxS("//"));
        firstVisible.Replace(wxS("\t"), wxS("//"));
    }
    VqProjectNode found;
    if (paths.find(selected, found))
        selectedNode = found;
    if (paths.find(firstVisible, found))
        firstVisibleNode = found;
    expandedGroups.clear();
    loadExpandedGroups(config, paths);
    filter.loadDisabledScripts(config, rootNode, paths);
    reDraw();
}

void VqProjectTreeView::loadViewVersion1(wxConfigBase* config)
{
    std::vector<wxTreeItemId> items;
    VqLabelCheck check;
    // Pre-order: children before the next sibling.
    std::vector<wxTreeItemId> pending;
    if (GetRootItem().IsOk())
        pending.push_back(GetRootItem());
    while (!pending.empty()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        items.push_back(item);
        check.add(GetItemText(item).ToStdString(wxConvUTF8));
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }

    unsigned long saved = 0;
    if (!config->Read(wxS("Check"), wxString()).ToULong(&saved, 16) || saved != check.value)
        return;
    const long count = static_cast<long>(items.size());
    const long selected = config->ReadLong(wxS("Selected"), -1);
    const long firstVisible = config->ReadLong(wxS("FirstVisible"), -1);
    if (selected >= count || firstVisible >= count)
        return;
    wxString expanded = config->Read(wxS("Expanded"), wxString());
    Freeze();
    for (const wxTreeItemId& item : items)
        Collapse(item);
    while (!expanded.empty()) {
        const size_t comma = expanded.find(',');
        long index = 0;
        if (comma == wxString::npos || !expanded.Left(comma).ToLong(&index))
            break;
        // Written for another tree, an index may lie outside this one.
        if (index >= 0 && index < count)
            Expand(items[index]);
        expanded.erase(0, comma + 1);
    }
    Thaw();
    if (firstVisible >= 0)
        ScrollTo(items[firstVisible]);
    if (selected >= 0) {
        SelectItem(items[selected]);
        EnsureVisible(items[selected]);
    }
}
