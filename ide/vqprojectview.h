#pragma once
// The Project pane's tree: a mirror of the open project's groups and scripts, with the run filter
// that decides which scripts a run skips. Changes go to the project first and are then shown.

#include "ide/vqscriptviewcallback.h"
#include "vqprojectfilter.h"
#include "vqprojectnode.h"

#include "omrellib/_btree.h"

#include <wx/treectrl.h>

using ScriptRenameCallBack = void (*)(wxObject* userData, const wxString& oldPath, const wxString& newPath);
using ProjectRenameCallBack = void (*)(wxObject* userData, const wxString& previousPath);

class VqProjectTreeViewTreeData : public wxTreeItemData {
public:
    explicit VqProjectTreeViewTreeData(const VqProjectNode& node) : node(node) {}
    VqProjectNode node;
};

class VqProjectTreeView : public wxTreeCtrl {
public:
    enum { ID_TREE = 6007 };

    explicit VqProjectTreeView(wxWindow* parent);

    void setRoot(VqProjectNode root);
    void reDraw();
    VqProjectNode getNode(const wxTreeItemId& item) const;
    int getNodeIconId(const VqProjectNode& node) const;
    void refreshTreeIcons(const wxTreeItemId& start);
    void refreshTreeItemParentsIcons(wxTreeItemId item);
    void removeItemFromSets(VqProjectNode start);

    VqProjectNode rootNode;
    bool readOnly = false;
    ScriptViewCallBack viewScriptCallBack = nullptr;
    wxObject* viewScriptUserData = nullptr;
    ScriptRenameCallBack scriptRenameCallBack = nullptr;
    wxObject* scriptRenameUserData = nullptr;
    ProjectRenameCallBack projectRenameCallBack = nullptr;
    wxObject* projectRenameUserData = nullptr;
    wxTreeItemId dragItem;
    VqProjectNode selectedNode;
    wxTreeItemId selectedItem;
    VqProjectNode firstVisibleNode;
    wxTreeItemId firstVisibleItem;
    Omrel::Containers::Set<VqProjectNode> expandedGroups;
    VqProjectFilter filter;

private:
    void createImageList();
    void addProjectFolderItems(const wxTreeItemId& parent, const VqProjectNode& group);
    void rememberFound(const wxTreeItemId& item, const VqProjectNode& node);
    void resetIcon(const wxTreeItemId& item);

    void OnExpanded(wxTreeEvent& event);
    void OnCollapsed(wxTreeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
