/*
 * Builds the tree control from the project's nodes and keeps its pictures, open groups and
 * selection in step with them. A rebuild deletes every item, so what must outlive it is held as
 * nodes: the selected node, the first visible node, the expanded groups and the filter's sets.
 * reDraw creates the items anew and finds the remembered ones by node, while the refresh methods
 * only change pictures on items that already exist. The pictures are worked out from the sets, so
 * a set has to be changed before the icons are refreshed.
 */
#include "ide/vqprojectview.h"

#include "ide/vqmainview.h"
#include "ide/vqprojecticon.h"
#include "ide/vqresource.h"

#include <wx/imaglist.h>

namespace {

// Stands at index 0 of the image list, for codes that name no picture.
const char* const blank_xpm[] = {
    "16 16 1 1",       ". c None",         "................", "................", "................",
    "................", "................", "................", "................", "................",
    "................", "................", "................", "................", "................",
    "................", "................", "................",
};

} // namespace

// Each menu command is paired with an update handler that enables or greys it, and a new command
// needs both. The standard clear command shares the handlers of the tree's own remove command.
wxBEGIN_EVENT_TABLE(VqProjectTreeView, wxTreeCtrl)
    EVT_TREE_ITEM_MENU(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnItemMenu)
    EVT_TREE_BEGIN_DRAG(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnBeginDrag)
    EVT_TREE_END_DRAG(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnEndDrag)
    EVT_TREE_BEGIN_LABEL_EDIT(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnBeginLabelEdit)
    EVT_TREE_END_LABEL_EDIT(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnEndLabelEdit)
    EVT_TREE_ITEM_COLLAPSED(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnCollapsed)
    EVT_TREE_ITEM_EXPANDED(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnExpanded)
    EVT_TREE_SEL_CHANGED(VqProjectTreeView::ID_TREE, VqProjectTreeView::OnSelChanged)
    EVT_LEFT_DCLICK(VqProjectTreeView::OnLMouseDClick)
    EVT_MENU(VqProjectTreeView::ID_OPEN_IN_EDITOR, VqProjectTreeView::OnOpenInEditor)
    EVT_MENU(ID_ADD_GROUP, VqProjectTreeView::OnAddFolder)
    EVT_MENU(ID_ADD_NEW_SCRIPT, VqProjectTreeView::OnAddNewScript)
    EVT_MENU(ID_ADD_EXISTING_SCRIPT, VqProjectTreeView::OnAddExistingScript)
    EVT_MENU(VqProjectTreeView::ID_MOVE_UP, VqProjectTreeView::OnMoveItemUp)
    EVT_MENU(VqProjectTreeView::ID_MOVE_DOWN, VqProjectTreeView::OnMoveItemDown)
    EVT_MENU(VqProjectTreeView::ID_RENAME, VqProjectTreeView::OnRenameItem)
    EVT_MENU(VqProjectTreeView::ID_REMOVE, VqProjectTreeView::OnRemoveItem)
    EVT_MENU(VqProjectTreeView::ID_DISABLE, VqProjectTreeView::OnDisable)
    EVT_MENU(VqProjectTreeView::ID_ENABLE, VqProjectTreeView::OnEnable)
    EVT_MENU(ID_ENABLE_ALL_SCRIPTS, VqProjectTreeView::OnEnableAll)
    EVT_MENU(ID_ENABLE_ONLY, VqProjectTreeView::OnDisableAllButThis)
    EVT_UPDATE_UI(ID_ADD_GROUP, VqProjectTreeView::OnUpdateAdd)
    EVT_UPDATE_UI(ID_ADD_NEW_SCRIPT, VqProjectTreeView::OnUpdateAdd)
    EVT_UPDATE_UI(ID_ADD_EXISTING_SCRIPT, VqProjectTreeView::OnUpdateAdd)
    EVT_UPDATE_UI(VqProjectTreeView::ID_OPEN_IN_EDITOR, VqProjectTreeView::OnUpdateEdit)
    EVT_UPDATE_UI(VqProjectTreeView::ID_ENABLE, VqProjectTreeView::OnUpdateEnable)
    EVT_UPDATE_UI(ID_ENABLE_ALL_SCRIPTS, VqProjectTreeView::OnUpdateEnableAll)
    EVT_UPDATE_UI(ID_ENABLE_ONLY, VqProjectTreeView::OnUpdateDisableAllButThis)
    EVT_UPDATE_UI(VqProjectTreeView::ID_DISABLE, VqProjectTreeView::OnUpdateDisable)
    EVT_UPDATE_UI(VqProjectTreeView::ID_MOVE_UP, VqProjectTreeView::OnUpdateMoveUp)
    EVT_UPDATE_UI(VqProjectTreeView::ID_MOVE_DOWN, VqProjectTreeView::OnUpdateMoveDown)
    EVT_UPDATE_UI(VqProjectTreeView::ID_RENAME, VqProjectTreeView::OnUpdateRename)
    EVT_UPDATE_UI(VqProjectTreeView::ID_REMOVE, VqProjectTreeView::OnUpdateRemove)
    EVT_MENU(wxID_CLEAR, VqProjectTreeView::OnRemoveItem)
    EVT_UPDATE_UI(wxID_CLEAR, VqProjectTreeView::OnUpdateRemove)
    EVT_KEY_DOWN(VqProjectTreeView::OnKeyDown)
wxEND_EVENT_TABLE()

VqProjectTreeView::VqProjectTreeView(wxWindow* parent)
    : wxTreeCtrl(parent, ID_TREE, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxBORDER_NONE, wxDefaultValidator,
                 wxS("treeCtrl"))
{
    createImageList();
}

// Positions in the list matter, because items refer to pictures by index: the blank is 0, the two
// runs of six folders take 1 to 6 and 7 to 12, and the two pages take 13 and 14. Inserting a
// picture in the middle shifts all that follow.
void VqProjectTreeView::createImageList()
{
    auto* images = new wxImageList(16, 16, true, 1);
    images->Add(wxBitmap(blank_xpm));
    const int folders[] = {VQ_IMAGE_FOLDER_CLOSED_EN,  VQ_IMAGE_FOLDER_OPENED_EN, VQ_IMAGE_FOLDER_CLOSED_DIS,
                           VQ_IMAGE_FOLDER_OPENED_DIS, VQ_IMAGE_FOLDER_CLOSED_PRT_DIS,
                           VQ_IMAGE_FOLDER_OPENED_PRT_DIS};
    // The root and the groups show the same folders from entries of their own.
    for (int copy = 0; copy < 2; ++copy)
        for (const int id : folders)
            images->Add(vqResource.getIcon(id));
    images->Add(vqResource.getIcon(VQ_IMAGE_PAGE));
    images->Add(vqResource.getIcon(VQ_IMAGE_PAGE_DIS));
    // Assigning, unlike setting, hands the list to the control, which deletes it.
    AssignImageList(images);
}

// Gives a null node for an invalid item or one without data, so callers can pass a selection or
// hit test result unchecked. The cast relies on each item being created with
// VqProjectTreeViewTreeData.
VqProjectNode VqProjectTreeView::getNode(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return VqProjectNode();
    const auto* data = static_cast<VqProjectTreeViewTreeData*>(GetItemData(item));
    return data ? data->node : VqProjectNode();
}

// Adds state flags to a base code of 1 for the root, 2 for a group and 3 for a script, then has
// the sum translated to an image index. An open group with mixed content gives 2 + pibExpanded +
// pibPartlyDisabled. Mixed is tested before disabled, so a group found in both sets shows as
// partly disabled.
int VqProjectTreeView::getNodeIconId(const VqProjectNode& node) const
{
    if (node.isNull())
        return 0;
    int code = node.isRoot() ? 1 : node.isGroup() ? 2 : 3;
    if (expandedGroups.contains(node))
        code += pibExpanded;
    if (node.isGroup() && filter.mixedGroups.contains(node))
        code += pibPartlyDisabled;
    else if (filter.disabledNodes.contains(node))
        code += pibDisabled;
    return getIconId(code);
}

void VqProjectTreeView::resetIcon(const wxTreeItemId& item)
{
    const VqProjectNode node = getNode(item);
    if (!node.isNull())
        SetItemImage(item, getNodeIconId(node));
}

// The sets and item ids belong to the previous project and are emptied before reDraw, which reads
// the sets for pictures and open groups. A null root leaves an empty tree.
void VqProjectTreeView::setRoot(VqProjectNode root)
{
    rootNode = root;
    expandedGroups.clear();
    filter.disabledNodes.clear();
    filter.mixedGroups.clear();
    dragItem.Unset();
    selectedItem.Unset();
    firstVisibleItem.Unset();
    selectedNode = root;
    firstVisibleNode = VqProjectNode();
    reDraw();
    const wxTreeItemId rootItem = GetRootItem();
    if (rootItem.IsOk()) {
        // The rebuild found no expanded groups, so the root is still closed here; the event of
        // this call records it as expanded.
        Expand(rootItem);
        SelectItem(rootItem);
    }
}

void VqProjectTreeView::rememberFound(const wxTreeItemId& item, const VqProjectNode& node)
{
    if (node == selectedNode)
        selectedItem = item;
    if (node == firstVisibleNode)
        firstVisibleItem = item;
}

// Rebuilds from rootNode. Callers that want the view kept set selectedNode and firstVisibleNode
// beforehand, while the old items still exist to be asked.
void VqProjectTreeView::reDraw()
{
    Freeze();
    // The old ids die with the items. Unset, they stay invalid if the remembered node is no longer
    // in the project.
    selectedItem.Unset();
    firstVisibleItem.Unset();
    DeleteAllItems();
    if (!rootNode.isNull()) {
        const wxTreeItemId rootItem =
            AddRoot(rootNode.getName(), getNodeIconId(rootNode), -1, new VqProjectTreeViewTreeData(rootNode));
        rememberFound(rootItem, rootNode);
        addProjectFolderItems(rootItem, rootNode);
    }
    // The control places its items only once drawing is thawed; scrolling needs their places.
    Thaw();
    if (firstVisibleItem.IsOk())
        ScrollTo(firstVisibleItem);
    // Selecting comes after scrolling, so the selected item ends up in view even if the remembered
    // position would hide it. Its closed parents are opened for that.
    if (selectedItem.IsOk()) {
        SelectItem(selectedItem);
        EnsureVisible(selectedItem);
    }
}

void VqProjectTreeView::addProjectFolderItems(const wxTreeItemId& parent, const VqProjectNode& group)
{
    for (VqProjectNode child = group.getChild(); !child.isNull(); child = child.getNext()) {
        const wxTreeItemId item =
            AppendItem(parent, child.getName(), getNodeIconId(child), -1, new VqProjectTreeViewTreeData(child));
        if (child.isGroup())
            addProjectFolderItems(item, child);
        rememberFound(item, child);
    }
    // Expanding has to wait for the children, as an item without any cannot be opened.
    if (expandedGroups.contains(group))
        Expand(parent);
}

// Walks the start item and all below it without recursion, parents before children. For G holding
// A (with a1) and B the order is G, A, a1, B: from a1 it climbs to A, whose sibling is B, and from
// B it climbs to G and stops.
void VqProjectTreeView::refreshTreeIcons(const wxTreeItemId& start)
{
    wxTreeItemIdValue cookie;
    wxTreeItemId item = start;
    while (item.IsOk()) {
        resetIcon(item);
        const wxTreeItemId child = GetFirstChild(item, cookie);
        if (child.IsOk()) {
            item = child;
            continue;
        }
        // A start item without children ends here; otherwise the walk would run on into its
        // siblings.
        if (item == start)
            return;
        while (item.IsOk() && item != start && !GetNextSibling(item).IsOk())
            item = GetItemParent(item);
        if (!item.IsOk() || item == start)
            return;
        item = GetNextSibling(item);
    }
}

// Starts with the item itself and ends after the root, whose parent is invalid.
void VqProjectTreeView::refreshTreeItemParentsIcons(wxTreeItemId item)
{
    for (; item.IsOk(); item = GetItemParent(item))
        resetIcon(item);
}

// Forgets a node and everything under it in the filter and the expanded groups, by the same walk
// as refreshTreeIcons but over project nodes. It follows child, next and parent links, so it must
// run before the node is taken out of the project.
void VqProjectTreeView::removeItemFromSets(VqProjectNode start)
{
    VqProjectNode node = start;
    while (!node.isNull()) {
        filter.disabledNodes.remove(node);
        if (node.isGroup()) {
            filter.mixedGroups.remove(node);
            expandedGroups.remove(node);
        }
        const VqProjectNode child = node.getChild();
        if (!child.isNull()) {
            node = child;
            continue;
        }
        while (!(node == start) && node.getNext().isNull())
            node = node.getParent();
        if (node == start)
            return;
        node = node.getNext();
    }
}

void VqProjectTreeView::OnExpanded(wxTreeEvent& event)
{
    const VqProjectNode node = getNode(event.GetItem());
    if (node.isNull())
        return;
    expandedGroups.insert(node);
    resetIcon(event.GetItem());
}

void VqProjectTreeView::OnSelChanged(wxTreeEvent& event)
{
    // A rebuild keeps what is selected now, whether a click, a key or a command selected it.
    const VqProjectNode node = getNode(event.GetItem());
    // An event without a node leaves the remembered selection as it was.
    if (!node.isNull())
        selectedNode = node;
    event.Skip();
}

// Only this group is forgotten. Open groups inside it stay in the set and are open again when it
// is next expanded.
void VqProjectTreeView::OnCollapsed(wxTreeEvent& event)
{
    const VqProjectNode node = getNode(event.GetItem());
    if (node.isNull())
        return;
    expandedGroups.remove(node);
    resetIcon(event.GetItem());
}
