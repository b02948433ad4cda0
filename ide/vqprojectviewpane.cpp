#include "ide/vqmainview.h"
#include "ide/vqprojectview.h"
#include "ide/vqresource.h"

#include <wx/sizer.h>
#include <wx/toolbar.h>

wxBEGIN_EVENT_TABLE(VqProjectView, wxPanel)
wxEND_EVENT_TABLE()

VqProjectView::VqProjectView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxEmptyString)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* toolbar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_NODIVIDER,
                                  wxS("toolbar"));
    toolbar->SetToolBitmapSize(vqResource.getImage(VQ_IMAGE_OPTIONS).GetSize());
    const auto addTool = [toolbar](int id, const wchar_t* label, const wchar_t* shortHelp, const wchar_t* longHelp,
                                   int image) {
        toolbar->AddTool(id, label, wxBitmap(vqResource.getImage(image)), wxNullBitmap, wxITEM_NORMAL, shortHelp,
                         longHelp);
    };
    addTool(ID_PROJECT_OPTIONS, L"Options", L"Project options", L"Project options", VQ_IMAGE_OPTIONS);
    toolbar->AddSeparator();
    addTool(ID_ADD_NEW_SCRIPT, L"Add new script", L"Create new script", L"Create new script and add to project",
            VQ_IMAGE_ADDNEWSCRIPT);
    addTool(ID_ADD_GROUP, L"Add new group", L"Create new group", L"Create new group", VQ_IMAGE_ADDGROUP);
    toolbar->AddSeparator();
    addTool(ID_ENABLE_ALL_SCRIPTS, L"Enable all", L"Enable all scripts", L"Enable all scripts",
            VQ_IMAGE_PROJECT_ENALL);
    addTool(ID_ENABLE_ONLY, L"Enable only selected", L"Enable only selected script or group",
            L"Enable only selected script or group", VQ_IMAGE_PROJECT_ENONLY);
    toolbar->Realize();
    sizer->Add(toolbar, 0, wxEXPAND);
    tree = new VqProjectTreeView(this);
    sizer->Add(tree, 1, wxEXPAND);
    SetSizer(sizer);
}
