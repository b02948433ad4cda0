#pragma once
// The Project pane's tree: a mirror of the open project's groups and scripts, with the run filter
// that decides which scripts a run skips. Changes go to the project first and are then shown.

#include "ide/vqscriptviewcallback.h"
#include "vqprojectfilter.h"
#include "vqprojectnode.h"

#include "omrellib/_btree.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>

class wxConfigBase;
class wxMenu;

using ScriptRenameCallBack = void (*)(wxObject* userData, const wxString& oldPath, const wxString& newPath);
using ProjectRenameCallBack = void (*)(wxObject* userData, const wxString& previousPath);

class VqProjectTreeViewTreeData : public wxTreeItemData {
public:
    explicit VqProjectTreeViewTreeData(const VqProjectNode& node) : node(node) {}
    VqProjectNode node;
};

// The first free name "Group n" (n from 1 to 999) among the group's children; empty when all are taken.
wxString newGroupName(const VqProjectNode& group);
// The question asked before a group or script leaves the project.
wxString removeQuestion(const VqProjectNode& node);

class VqProjectTreeView : public wxTreeCtrl {
public:
    // The tree's own commands; adding, enabling all and enabling only one are the main window's ids.
    enum {
        ID_TREE = 6007,
        ID_OPEN_IN_EDITOR = 6037,
        ID_MOVE_UP = 6038,
        ID_MOVE_DOWN = 6039,
        ID_RENAME = 6040,
        ID_REMOVE = 6041,
        ID_DISABLE = 6042,
        ID_ENABLE = 6043,
    };

    explicit VqProjectTreeView(wxWindow* parent);

    void setRoot(VqProjectNode root);
    void reDraw();
    VqProjectNode getNode(const wxTreeItemId& item) const;
    int getNodeIconId(const VqProjectNode& node) const;
    void refreshTreeIcons(const wxTreeItemId& start);
    void refreshTreeItemParentsIcons(wxTreeItemId item);
    void removeItemFromSets(VqProjectNode start);

    void addFolder(const wxTreeItemId& groupItem);
    VqProjectNode addNewScript(const wxTreeItemId& groupItem);
    // The part of Add New Script after the dialog: the chosen path, "vqs" added when it has no extension.
    VqProjectNode addNewScriptFile(const wxTreeItemId& groupItem, const wxString& chosenPath);
    void addExistingScript(const wxTreeItemId& groupItem);
    void addExistingScripts(const wxTreeItemId& groupItem, const wxArrayString& paths);
    bool removeItem(const wxTreeItemId& item);
    std::unique_ptr<wxMenu> createContextMenu(const VqProjectNode& node) const;
    // The tree's state in a desktop file, in the configuration's current group.
    void saveView(wxConfigBase* config);
    void loadView(wxConfigBase* config, long version);
    void saveExpandedGroups(wxConfigBase* config);
    void loadExpandedGroups(wxConfigBase* config, Omrel::Containers::Map<wxString, VqProjectNode>& paths);
    // The rules of an edited label: false when the item must keep its old one.
    bool applyLabel(const wxTreeItemId& item, const wxString& label);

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

    VqProjectNode selectedTreeNode() const { return getNode(GetSelection()); }
    void openScript(const VqProjectNode& script);
    void moveSelected(bool up);
    void setSelectedEnabled(bool enable);
    void refreshAfterFilterChange(const wxTreeItemId& item);

    void loadViewVersion1(wxConfigBase* config);

    void OnExpanded(wxTreeEvent& event);
    void OnCollapsed(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnLMouseDClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnRenameItem(wxCommandEvent& event);
    void OnOpenInEditor(wxCommandEvent& event);
    void OnAddFolder(wxCommandEvent& event);
    void OnAddNewScript(wxCommandEvent& event);
    void OnAddExistingScript(wxCommandEvent& event);
    void OnMoveItemUp(wxCommandEvent& event);
    void OnMoveItemDown(wxCommandEvent& event);
    void OnRemoveItem(wxCommandEvent& event);
    void OnDisable(wxCommandEvent& event);
    void OnEnable(wxCommandEvent& event);
    void OnEnableAll(wxCommandEvent& event);
    void OnDisableAllButThis(wxCommandEvent& event);
    void OnUpdateAdd(wxUpdateUIEvent& event);
    void OnUpdateEdit(wxUpdateUIEvent& event);
    void OnUpdateMoveUp(wxUpdateUIEvent& event);
    void OnUpdateMoveDown(wxUpdateUIEvent& event);
    void OnUpdateRename(wxUpdateUIEvent& event);
    void OnUpdateRemove(wxUpdateUIEvent& event);
    void OnUpdateDisable(wxUpdateUIEvent& event);
    void OnUpdateEnable(wxUpdateUIEvent& event);
    void OnUpdateEnableAll(wxUpdateUIEvent& event);
    void OnUpdateDisableAllButThis(wxUpdateUIEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The Project pane: a toolbar over the tree. Its commands travel up to the main window.
class VqProjectView : public wxPanel {
public:
    explicit VqProjectView(wxWindow* parent);

    VqProjectTreeView* tree;

private:
    wxDECLARE_EVENT_TABLE();
};
