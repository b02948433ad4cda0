// Renaming in the Project pane tree: a group's label, a script's file, the project's file.
#include "ide/vqprojectrename.h"
#include "ide/vqprojectview.h"
#include "vqproject.h"

#include <wx/msgdlg.h>

void VqProjectTreeView::OnRenameItem(wxCommandEvent&)
{
    const wxTreeItemId item = GetSelection();
    if (readOnly || !item.IsOk())
        return;
    SelectItem(item);
    EditLabel(item);
}

void VqProjectTreeView::OnBeginLabelEdit(wxTreeEvent& event)
{
    if (readOnly)
        event.Veto();
}

void VqProjectTreeView::OnEndLabelEdit(wxTreeEvent& event)
{
    if (event.IsEditCancelled())
        return;
    if (!applyLabel(event.GetItem(), event.GetLabel()))
        event.Veto();
}

bool VqProjectTreeView::applyLabel(const wxTreeItemId& item, const wxString& label)
{
    VqProjectNode node = getNode(item);
    if (node.isNull())
        return false;
    if (label.empty()) {
        wxMessageBox(wxS("Empty group or script name are not allowed."), wxS("Vanquil"), wxOK | wxICON_ERROR, this);
        return false;
    }
    if (node.isRoot()) {
        VqProject* project = node.project;
        const wxString previous = project->getFileName();
        if (!renameProjectFile(previous, label))
            return false;
        project->name = label;
        project->modifiedFlag = true;
        if (projectRenameCallBack)
            projectRenameCallBack(projectRenameUserData, previous);
        return true;
    }
    wxFileName newFile;
    if (!node.canSetName(label, &newFile)) {
        wxMessageBox(wxS("Duplicate script or group name are not allowed."), wxS("Vanquil"), wxOK | wxICON_ERROR,
                     this);
        return false;
    }
    if (node.isScript()) {
        const wxString oldPath = node.getFileName().GetFullPath();
        const wxString newPath = newFile.GetFullPath();
        if (!renameFile(oldPath, newPath))
            return false;
        if (scriptRenameCallBack)
            scriptRenameCallBack(scriptRenameUserData, oldPath, newPath);
    }
    return node.setName(label);
}
