/*
 * Keeps the run filter in two node sets: a disabled script sits in disabledNodes, and a group's
 * mark follows from its children's. Enabling or disabling a subtree rewrites it downwards, and
 * markParent carries the result up towards the root. Loading brings in the scripts first and then
 * recomputes the group marks from the bottom up.
 */
#include "vqprojectfilter.h"

#include "vqproject.h"

#include <wx/confbase.h>

int VqProjectFilter::markOf(const VqProjectNode& group) const
{
    if (mixedGroups.contains(group))
        return gsMixed;
    return disabledNodes.contains(group) ? gsDisabled : gsEnabled;
}

// Keeps a group in at most one of the two sets, which is what lets markOf test them in turn.
void VqProjectFilter::setMark(const VqProjectNode& group, int state)
{
    if (state == gsDisabled)
        disabledNodes.insert(group);
    else
        disabledNodes.remove(group);
    if (state == gsMixed)
        mixedGroups.insert(group);
    else
        mixedGroups.remove(group);
}

// Recomputes one group from its direct children, whose marks must already be right: node itself
// when self is set and it is a group, else node's parent. An enabled script followed by a disabled
// one gives 1, then 3 (mixed).
bool VqProjectFilter::markParent(VqProjectNode node, bool self)
{
    const VqProjectNode group = self && node.isGroup() ? node : node.getParent();
    if (group.isNull())
        return false;
    int state = gsEmpty;
    for (VqProjectNode child = group.getChild(); !child.isNull(); child = child.getNext()) {
        if (child.isGroup() && mixedGroups.contains(child)) {
            state = gsMixed;
            break;
        }
        const int value = disabledNodes.contains(child) ? gsDisabled : gsEnabled;
        if (state == gsEmpty) {
            state = value;
        } else if (value != state) {
            state = gsMixed;
            break;
        }
    }
    // An ancestor's mark depends on this one, so the climb can stop at the first group that did
    // not change.
    if (state == markOf(group))
        return false;
    setMark(group, state);
    markParent(group, false);
    return true;
}

void VqProjectFilter::enableRecusive(VqProjectNode node)
{
    if (node.isNull())
        return;
    disabledNodes.remove(node);
    if (!node.isGroup())
        return;
    mixedGroups.remove(node);
    for (VqProjectNode child = node.getChild(); !child.isNull(); child = child.getNext()) {
        enableRecusive(child);
        // If the group was disabled and holds one script, its mark is already gone here, so no
        // change is found and nothing climbs; hence the caller's own markParent call.
        markParent(child, false);
    }
}

int VqProjectFilter::disableRecusive(VqProjectNode node)
{
    if (node.isNull())
        return gsEnabled;
    if (!node.isGroup()) {
        disabledNodes.insert(node);
        return gsDisabled;
    }
    int state = gsEmpty;
    for (VqProjectNode child = node.getChild(); !child.isNull(); child = child.getNext()) {
        const int result = disableRecusive(child);
        markParent(child, false);
        if (state == gsEmpty)
            state = result;
        else if (result != state)
            state = gsMixed;
    }
    // An empty group has nothing to skip and counts as enabled.
    if (state == gsEmpty)
        state = gsEnabled;
    setMark(node, state);
    return state;
}

int VqProjectFilter::calcFoldersDisabledStates(VqProjectNode node)
{
    if (node.isNull())
        return gsEnabled;
    int state = gsEmpty;
    for (VqProjectNode child = node.getChild(); !child.isNull(); child = child.getNext()) {
        int value;
        if (child.isGroup())
            value = calcFoldersDisabledStates(child);
        else
            value = disabledNodes.contains(child) ? gsDisabled : gsEnabled;
        // Mixed is final: 1 then 2 gives 3, and a later 1 differs from 3 and gives 3 again.
        if (state != gsEmpty && value != state)
            value = gsMixed;
        state = value;
    }
    if (state == gsEmpty)
        state = gsEnabled;
    setMark(node, state);
    return state;
}

void VqProjectFilter::saveDisabledScripts(wxConfigBase* config, VqProjectNode root) const
{
    int n = 0;
    // Only disabled scripts take a number: with the first and third of three disabled, entries 1
    // and 2 are written.
    for (VqProjectNode script = root.getNextScript(); !script.isNull(); script = script.getNextScript())
        if (disabledNodes.contains(script))
            config->Write(wxString::Format(wxS("DisabledScripts/%d"), ++n), script.getHierarchyPath());
}

void VqProjectFilter::loadDisabledScripts(wxConfigBase* config, VqProjectNode root,
                                          Omrel::Containers::Map<wxString, VqProjectNode>& cache)
{
    // Cleared before the test, so a configuration without the group leaves every script enabled.
    disabledNodes.clear();
    mixedGroups.clear();
    if (!root.isNull() && config->HasGroup(wxS("DisabledScripts"))) {
        const wxString oldPath = config->GetPath();
        config->SetPath(wxS("DisabledScripts"));
        root.project->loadNodesSet(config, disabledNodes, &cache, VqProjectNode::ntScript);
        config->SetPath(oldPath);
    }
    calcFoldersDisabledStates(root);
}
