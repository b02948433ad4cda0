// The Project pane tree's commands: adding, removing, moving, dragging, enabling and disabling,
// opening scripts, the context menu, keys and double click.
#include "ide/vqcontextmenu.h"
#include "ide/vqmainview.h"
#include "ide/vqmenuitem.h"
#include "ide/vqprojecticon.h"
#include "ide/vqprojectview.h"
#include "ide/vqresource.h"
#include "vqproject.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wxString duplicateName = wxS("Duplicate script or group name are not allowed.");

void showDuplicateName(wxWindow* parent)
{
    wxMessageBox(duplicateName, wxS("Vanquil"), wxOK | wxICON_ERROR, parent);
}

// An empty file readable and writable by everyone the creation mask allows, in place of a file the
// user chose to replace; the outcome is not needed. What is no regular file (a FIFO, a device, a
// folder) is left as it is, unopened where it can be seen first: opening a FIFO waits for its reader
// and closing it ends that reader's input. The script's editor then says why it cannot open it.
void createEmptyFile(const wxString& path)
{
    struct stat status {};
    // A failed stat, as for a name not yet in use, goes on to the creation below. Links are
    // followed, so a link to a regular file counts as one.
    if (stat(path.fn_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return;
    // Without waiting, and truncating only once it is known to be a regular file, for what takes
    // the name in the meantime.
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    // Opening a FIFO that has no reader fails here at once instead of waiting, because of
    // O_NONBLOCK.
    if (fd < 0)
        return;
    // Asks about the file actually opened, not about the name, which may have changed hands since
    // the first check.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        static_cast<void>(ftruncate(fd, 0));
    ::close(fd);
}

} // namespace

// The lowest free number wins, so gaps are filled: beside "Group 1" and "Group 3" the next name is
// "Group 2".
wxString newGroupName(const VqProjectNode& group)
{
    for (int n = 1; n <= 999; ++n) {
        const wxString name = wxString::Format(wxS("Group %d"), n);
        if (group.findSubNode(name).isNull())
            return name;
    }
    return wxString();
}

wxString removeQuestion(const VqProjectNode& node)
{
    if (node.isGroup())
        return wxS("Folder ") + node.getName() + (node.getChild().isNull() ? wxS("") : wxS(" and all it's contents")) +
               wxS(" will be removed. Are You sure?");
    return wxS("Script ") + node.getName() + wxS(" will be removed from project. Are You sure?");
}

// Chooses rows by the kind of node only. Whether a row is greyed, for instance in a read-only
// project, is left to the update handlers.
std::unique_ptr<wxMenu> VqProjectTreeView::createContextMenu(const VqProjectNode& node) const
{
    auto menu = std::make_unique<wxMenu>();
    const auto addRow = [&menu](int id, const wxString& caption, int image) {
        appendMenuItem(*menu, id, caption, wxEmptyString, image);
    };
    const bool root = node.isRoot();
    if (node.isGroup()) {
        addRow(ID_ADD_NEW_SCRIPT, wxS("Add &New Script"), VQ_IMAGE_ADDNEWSCRIPT);
        addRow(ID_ADD_EXISTING_SCRIPT, wxS("Add &Existing Script"), -1);
        addRow(ID_ADD_GROUP, wxS("Add &Group"), VQ_IMAGE_ADDGROUP);
    } else {
        addRow(ID_OPEN_IN_EDITOR, wxS("&Open In Editor"), -1);
    }
    menu->AppendSeparator();
    if (!root)
        addRow(ID_ENABLE_ONLY, wxS("Enable Only &This"), VQ_IMAGE_PROJECT_ENONLY);
    // The root keeps the ordinary ids under other captions: the commands act on the selected node
    // and what is below it, which for the root is the whole project.
    addRow(ID_ENABLE, root ? wxS("En&able All") : wxS("En&able"), -1);
    addRow(ID_DISABLE, root ? wxS("D&isable All") : wxS("D&isable"), -1);
    menu->AppendSeparator();
    if (!root) {
        addRow(ID_MOVE_UP, wxS("Move &Up"), VQ_IMAGE_MOVEUP);
        addRow(ID_MOVE_DOWN, wxS("Move &Down"), VQ_IMAGE_MOVEDOWN);
        menu->AppendSeparator();
        addRow(ID_REMOVE, wxS("&Remove"), VQ_IMAGE_DELETE);
    }
    addRow(ID_RENAME, wxS("Rena&me"), -1);
    if (root) {
        menu->AppendSeparator();
        // The tree's event table has no entry for this id, so the command travels on to the parent
        // windows.
        addRow(ID_PROJECT_OPTIONS, wxS("&Options"), VQ_IMAGE_OPTIONS);
    }
    return menu;
}

// Does nothing for a null node, a group or a missing callback, which lets callers pass the
// selection as it is.
void VqProjectTreeView::openScript(const VqProjectNode& script)
{
    if (viewScriptCallBack && script.isScript())
        viewScriptCallBack(viewScriptUserData, script.getFileName().GetFullPath(), -1, false);
}

// Gives up silently when all 999 names are taken or the project refuses the group. It does not
// look at readOnly; the menu handler does that.
void VqProjectTreeView::addFolder(const wxTreeItemId& groupItem)
{
    VqProjectNode group = getNode(groupItem);
    if (!group.isGroup())
        return;
    const wxString name = newGroupName(group);
    // The project first: no item may stand without its node.
    const VqProjectNode added = name.empty() ? VqProjectNode() : group.addGroup(name);
    if (added.isNull())
        return;
    const wxTreeItemId item = AppendItem(groupItem, name, getIconId(2), -1, new VqProjectTreeViewTreeData(added));
    SelectItem(item);
    // The filter is updated before the icons, since getNodeIconId reads its sets.
    filter.markParent(added, false);
    refreshTreeItemParentsIcons(item);
}

VqProjectNode VqProjectTreeView::addNewScript(const wxTreeItemId& groupItem)
{
    // Checked before the dialog opens, so that the user does not choose a path in vain.
    if (!getNode(groupItem).isGroup())
        return VqProjectNode();
    wxFileDialog dialog(this, wxS("Add New Script..."), wxString(), wxString(), wxS("Vanquil Script File (*.vqs)|*.vqs"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return VqProjectNode();
    return addNewScriptFile(groupItem, dialog.GetPath());
}

// Each step needs the one before: the project accepts the script, the item is added, the file is
// created, and only then is the editor asked to open it. Returns a null node if the user declines
// to overwrite or the project refuses the script.
VqProjectNode VqProjectTreeView::addNewScriptFile(const wxTreeItemId& groupItem, const wxString& chosenPath)
{
    VqProjectNode group = getNode(groupItem);
    if (!group.isGroup())
        return VqProjectNode();
    wxFileName file(chosenPath);
    // "login" becomes "login.vqs", while a name that already has an extension keeps it.
    if (!file.HasExt()) {
        file.SetExt(wxS("vqs"));
        // The dialog asked about the name without the extension only.
        if (file.FileExists() &&
            wxMessageBox(wxS("File '") + file.GetFullPath() + wxS("' already exists. Overwrite?"), wxS("Vanquil"),
                         wxYES_NO | wxICON_QUESTION, this) != wxYES)
            return VqProjectNode();
    }
    // Comes before any change on disk, so a refused name leaves an existing file with its content.
    const VqProjectNode script = group.addScript(file);
    if (script.isNull()) {
        showDuplicateName(this);
        return VqProjectNode();
    }
    SelectItem(AppendItem(groupItem, script.getName(), getNodeIconId(script), -1, new VqProjectTreeViewTreeData(script)));
    // Read back from the node, so the file created and the file opened are the one the project
    // holds.
    const wxString path = script.getFileName().GetFullPath();
    createEmptyFile(path);
    filter.markParent(script, false);
    refreshTreeItemParentsIcons(groupItem);
    if (viewScriptCallBack)
        viewScriptCallBack(viewScriptUserData, path, -1, true);
    return script;
}

void VqProjectTreeView::addExistingScript(const wxTreeItemId& groupItem)
{
    if (!getNode(groupItem).isGroup())
        return;
    wxFileDialog dialog(this, wxS("Add Existing Script..."), wxString(), wxString(),
                        wxS("Vanquil Script File (*.vqs)|*.vqs|All Files (*.*)|*.*"),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    addExistingScripts(groupItem, paths);
}

// Adds what the project accepts and opens each added script. Of three paths whose second is a
// duplicate, the first and third are added without a message and the third is selected.
void VqProjectTreeView::addExistingScripts(const wxTreeItemId& groupItem, const wxArrayString& paths)
{
    VqProjectNode group = getNode(groupItem);
    if (!group.isGroup())
        return;
    Freeze();
    wxTreeItemId last;
    for (const wxString& path : paths) {
        const VqProjectNode script = group.addScript(wxFileName(path));
        if (script.isNull()) {
            // With several files a duplicate is one of many: skipped without a word.
            if (paths.size() == 1)
                showDuplicateName(this);
            continue;
        }
        last = AppendItem(groupItem, script.getName(), getNodeIconId(script), -1, new VqProjectTreeViewTreeData(script));
        filter.markParent(script, false);
        openScript(script);
    }
    // One refresh after the loop is enough, as all new items share this parent. If nothing was
    // added, the selection stays where it was.
    refreshTreeItemParentsIcons(groupItem);
    if (last.IsOk()) {
        SelectItem(last);
        EnsureVisible(last);
    }
    Thaw();
}

// Removes without asking, so the question belongs to the caller, as does refreshing the parents'
// icons. False means that nothing changed: the item is invalid, the root or without a node, or the
// project is read-only.
bool VqProjectTreeView::removeItem(const wxTreeItemId& item)
{
    if (!item.IsOk() || item == GetRootItem() || readOnly)
        return false;
    VqProjectNode node = getNode(item);
    if (node.isNull())
        return false;
    if (node.isGroup())
        expandedGroups.remove(node);
    // The parent is fetched and the sets are cleaned while the node is still linked into the
    // project. The project then changes before the tree does.
    const VqProjectNode parent = node.getParent();
    removeItemFromSets(node);
    node.remove();
    Delete(item);
    if (!parent.isNull()) {
        // A group that lost its last child has nothing to show open, so it goes back to the closed
        // folder picture.
        if (parent.getChild().isNull())
            expandedGroups.remove(parent);
        // Starts from the parent, since the node itself has left the project.
        filter.markParent(parent, true);
    }
    return true;
}

// Swaps the selected item with a neighbour. With A, B, C and B selected, up moves A down and gives
// B, A, C; down moves B itself and gives A, C, B.
void VqProjectTreeView::moveSelected(bool up)
{
    if (readOnly)
        return;
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk())
        return;
    // Moving up is the previous sibling moving down.
    const wxTreeItemId lower = up ? GetPrevSibling(item) : item;
    // Stops the first child from moving up and the last from moving down.
    if (!lower.IsOk() || (!up && !GetNextSibling(item).IsOk()))
        return;
    VqProjectNode moving = getNode(lower);
    if (moving.isNull() || !moving.moveDown())
        return;
    // Both are taken as nodes before reDraw deletes the items. The selection follows the item the
    // user chose, which on the way up is not the node that was moved.
    firstVisibleNode = getNode(GetFirstVisibleItem());
    selectedNode = getNode(item);
    reDraw();
}

// Below the item the state itself may have changed, above it the groups may have become mixed or
// stopped being so. Siblings are not touched.
void VqProjectTreeView::refreshAfterFilterChange(const wxTreeItemId& item)
{
    Freeze();
    refreshTreeIcons(item);
    refreshTreeItemParentsIcons(item);
    Thaw();
}

// Does not test readOnly: it changes the run filter, not the project. The node and its contents
// are set first, then the groups above are worked out from the result.
void VqProjectTreeView::setSelectedEnabled(bool enable)
{
    const wxTreeItemId item = GetSelection();
    const VqProjectNode node = getNode(item);
    if (node.isNull())
        return;
    if (enable)
        filter.enableRecusive(node);
    else
        filter.disableRecusive(node);
    filter.markParent(node, false);
    refreshAfterFilterChange(item);
}

void VqProjectTreeView::OnItemMenu(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) {
        event.Skip();
        return;
    }
    // The menu's commands act on the selection, so the item under the pointer has to become it
    // before the menu opens.
    SelectItem(item);
    const std::unique_ptr<wxMenu> menu = createContextMenu(getNode(item));
    PopupMenu(menu.get(), event.GetPoint());
}

void VqProjectTreeView::OnBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (readOnly || !item.IsOk() || item == GetRootItem())
        return;
    // Kept because the end event carries only the target. The control drops a drag unless the
    // handler allows it, so the early return above is the refusal.
    dragItem = item;
    event.Allow();
}

void VqProjectTreeView::OnEndDrag(wxTreeEvent& event)
{
    const wxTreeItemId target = event.GetItem();
    if (target.IsOk() && dragItem.IsOk() && !readOnly) {
        VqProjectNode dragged = getNode(dragItem);
        const VqProjectNode onto = getNode(target);
        // A refused move changes nothing, and the tree is left as it is.
        if (!dragged.isNull() && !onto.isNull() && dragged.moveTo(onto)) {
            // A move can affect both the group left and the group entered, so group states are
            // computed again from the root instead of along one chain of parents.
            filter.mixedGroups.clear();
            filter.calcFoldersDisabledStates(rootNode);
            firstVisibleNode = getNode(GetFirstVisibleItem());
            selectedNode = dragged;
            reDraw();
        }
    }
    // Done whatever the outcome: after a rebuild the id would name a deleted item.
    dragItem.Unset();
}

// Goes by what lies under the pointer, not by the selection. Anything but a script is skipped,
// which leaves opening and closing groups to the control.
void VqProjectTreeView::OnLMouseDClick(wxMouseEvent& event)
{
    int flags = 0;
    const VqProjectNode node = getNode(HitTest(event.GetPosition(), flags));
    if (node.isScript() && viewScriptCallBack)
        openScript(node);
    else
        event.Skip();
}

// Enter opens or closes a group and opens a script; with nothing selected openScript gets a null
// node and does nothing. Keys handled here are not skipped, so the control does not act on them as
// well.
void VqProjectTreeView::OnKeyDown(wxKeyEvent& event)
{
    if (event.HasAnyModifiers() || event.ShiftDown()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN: {
        const wxTreeItemId item = GetSelection();
        const VqProjectNode node = getNode(item);
        if (node.isGroup())
            Toggle(item);
        else
            openScript(node);
        break;
    }
    case WXK_ESCAPE:
        // The path is empty here, so the callback must accept one that names no script.
        if (viewScriptCallBack)
            viewScriptCallBack(viewScriptUserData, wxString(), -1, false);
        break;
    default:
        event.Skip();
    }
}

void VqProjectTreeView::OnOpenInEditor(wxCommandEvent&)
{
    openScript(selectedTreeNode());
}

// The read-only check of the three adding commands sits in their handlers, because the methods
// they call do not make it.
void VqProjectTreeView::OnAddFolder(wxCommandEvent&)
{
    if (!readOnly)
        addFolder(GetSelection());
}

void VqProjectTreeView::OnAddNewScript(wxCommandEvent&)
{
    if (!readOnly)
        addNewScript(GetSelection());
}

void VqProjectTreeView::OnAddExistingScript(wxCommandEvent&)
{
    if (!readOnly)
        addExistingScript(GetSelection());
}

void VqProjectTreeView::OnMoveItemUp(wxCommandEvent&)
{
    moveSelected(true);
}

void VqProjectTreeView::OnMoveItemDown(wxCommandEvent&)
{
    moveSelected(false);
}

void VqProjectTreeView::OnRemoveItem(wxCommandEvent&)
{
    const wxTreeItemId item = GetSelection();
    const VqProjectNode node = getNode(item);
    // Repeats the conditions of removeItem so that no question is asked about a removal that would
    // be refused.
    if (!item.IsOk() || item == GetRootItem() || readOnly || node.isNull())
        return;
    if (wxMessageBox(removeQuestion(node), wxS("Vanquil"), wxYES_NO | wxICON_QUESTION, nullptr) != wxYES)
        return;
    // Must be read before the item is deleted; the icons from here up to the root may change with
    // the removal.
    const wxTreeItemId parent = GetItemParent(item);
    removeItem(item);
    refreshTreeItemParentsIcons(parent);
}

void VqProjectTreeView::OnDisable(wxCommandEvent&)
{
    setSelectedEnabled(false);
}

void VqProjectTreeView::OnEnable(wxCommandEvent&)
{
    setSelectedEnabled(true);
}

// Works from the root whatever is selected, and needs no selection.
void VqProjectTreeView::OnEnableAll(wxCommandEvent&)
{
    if (rootNode.isNull())
        return;
    filter.enableRecusive(rootNode);
    filter.markParent(rootNode, false);
    refreshAfterFilterChange(GetRootItem());
}

// Order matters: everything is disabled first, then the chosen node and its contents are enabled
// again. Choosing a1 in group A disables the whole project, enables a1, and then lets markParent
// settle A and the root.
void VqProjectTreeView::OnDisableAllButThis(wxCommandEvent&)
{
    const VqProjectNode node = selectedTreeNode();
    if (node.isNull() || rootNode.isNull())
        return;
    filter.disableRecusive(rootNode);
    filter.markParent(rootNode, false);
    filter.enableRecusive(node);
    filter.markParent(node, false);
    Freeze();
    // The walk starts at the root and so covers the parents as well.
    refreshTreeIcons(GetRootItem());
    Thaw();
}

void VqProjectTreeView::OnUpdateAdd(wxUpdateUIEvent& event)
{
    event.Enable(!readOnly && selectedTreeNode().isGroup());
}

void VqProjectTreeView::OnUpdateEdit(wxUpdateUIEvent& event)
{
    event.Enable(selectedTreeNode().isScript());
}

void VqProjectTreeView::OnUpdateMoveUp(wxUpdateUIEvent& event)
{
    const VqProjectNode node = selectedTreeNode();
    const VqProjectNode parent = node.getParent();
    // The first child has nothing above it to change places with, and the root has no parent.
    event.Enable(!readOnly && !parent.isNull() && !(parent.getChild() == node));
}

void VqProjectTreeView::OnUpdateMoveDown(wxUpdateUIEvent& event)
{
    const VqProjectNode node = selectedTreeNode();
    event.Enable(!readOnly && !node.isNull() && !node.getNext().isNull());
}

void VqProjectTreeView::OnUpdateRename(wxUpdateUIEvent& event)
{
    event.Enable(!readOnly && GetSelection().IsOk());
}

void VqProjectTreeView::OnUpdateRemove(wxUpdateUIEvent& event)
{
    const wxTreeItemId item = GetSelection();
    event.Enable(!readOnly && item.IsOk() && item != GetRootItem());
}

// A mixed group can go either way: with one of its two scripts disabled, both Enable and Disable
// are offered.
void VqProjectTreeView::OnUpdateDisable(wxUpdateUIEvent& event)
{
    const VqProjectNode node = selectedTreeNode();
    event.Enable(!node.isNull() && (filter.mixedGroups.contains(node) || !filter.disabledNodes.contains(node)));
}

void VqProjectTreeView::OnUpdateEnable(wxUpdateUIEvent& event)
{
    const VqProjectNode node = selectedTreeNode();
    event.Enable(!node.isNull() && (filter.mixedGroups.contains(node) || filter.disabledNodes.contains(node)));
}

void VqProjectTreeView::OnUpdateEnableAll(wxUpdateUIEvent& event)
{
    // One disabled node anywhere in the project is enough.
    event.Enable(!getNode(GetRootItem()).isNull() && filter.disabledNodes.size() > 0);
}

void VqProjectTreeView::OnUpdateDisableAllButThis(wxUpdateUIEvent& event)
{
    const VqProjectNode node = selectedTreeNode();
    // The root is left out because keeping only the root would keep everything.
    event.Enable(!node.isNull() && !node.isRoot());
}
