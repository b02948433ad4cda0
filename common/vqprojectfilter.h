#pragma once
// The run filter: which scripts of a project a run skips, and a mark for every group derived
// from its contents. Persisted as the hierarchy paths of the disabled scripts, entries
// "DisabledScripts/1", "DisabledScripts/2", ... of a configuration's current group, in tree
// order; the group marks are always recomputed.

#include "vqprojectnode.h"

#include "omrellib/_btree.h"

class wxConfigBase;

class VqProjectFilter {
public:
    // A group's state: 0 no children (only while computing; treated as 1), 1 all enabled
    // (in neither set), 2 all disabled (in disabledNodes), 3 mixed (in mixedGroups).
    enum GroupState { gsEmpty = 0, gsEnabled = 1, gsDisabled = 2, gsMixed = 3 };

    // Each leaves node's own mark and those below right; follow it with markParent(node, false).
    void enableRecusive(VqProjectNode node);
    int disableRecusive(VqProjectNode node);

    bool markParent(VqProjectNode node, bool self);
    int calcFoldersDisabledStates(VqProjectNode node);

    void saveDisabledScripts(wxConfigBase* config, VqProjectNode root) const;
    void loadDisabledScripts(wxConfigBase* config, VqProjectNode root,
                             Omrel::Containers::Map<wxString, VqProjectNode>& cache);

    Omrel::Containers::Set<VqProjectNode> disabledNodes;
    Omrel::Containers::Set<VqProjectNode> mixedGroups;

private:
    int markOf(const VqProjectNode& group) const;
    void setMark(const VqProjectNode& group, int state);
};
