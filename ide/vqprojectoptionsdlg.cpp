/*
 * Edits one project's options in a dialog whose rows depend on how the application is loaded. The
 * constructor fills the controls from the project, and execute writes them back only after OK. The
 * load type ties the parts together: its value indexes the tables of names, visible rows and file
 * filters, and appLoadType turns the combo box text back into that value. Choosing a type runs
 * appTypeSelected, which shows or hides rows; choosing a connection mode runs applyConnectionRule.
 */
#include "ide/vqprojectoptionsdlg.h"

#include "ide/vqbrowsebutton.h"
#include "vqproject.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Indexed by load type, and searched by text in appLoadType, so the order must follow the
// enumeration and no two texts may be equal.
const wxString VqProjectOptionsDlg::appTypeList[5] = {
    wxS("In browser application (Vanquil Agent embedded)"),
    wxS("In browser, using local Loader"),
    wxS("In browser, using remote Loader"),
    wxS("AIR application"),
    wxS("Without browser, standalone executable"),
};

// The versions offered; a stored version outside this list is added to the dialog's own copy.
const wxString VqProjectOptionsDlg::sdkList[8] = {wxS("3.0"), wxS("3.1"), wxS("3.2"), wxS("3.3"),
                                                  wxS("3.4"), wxS("3.5"), wxS("4.0"), wxS("4.1")};

namespace {

// Shown when the project has no SDK version stored.
const wxString defaultSdk = wxS("3.2");

// What each load type shows: the two type rows, the browse button and the application label.
struct TypeRows {
    bool remoteLoader;
    bool sdk;
    // False where the application is given as a URL, since there is no local file to choose.
    bool browse;
    const wchar_t* label;
};

// Indexed by load type, in the order of appTypeList. Entry 1, for example, shows the SDK row and
// the browse button but not the remote loader row.
const TypeRows typeRows[5] = {
    {false, false, true, L"&Application URL or File"},
    {false, true, true, L"&Application SWF File"},
    {true, false, false, L"&Application SWF File URL"},
    {false, false, true, L"&Application XML File"},
    {false, false, true, L"&Application File"},
};

// The chooser's filter by load type; type 2 offers no chooser.
const wchar_t* const fileFilters[5] = {
    L"HTML Files (*.html;*.htm)|*.html;*.htm|All files (*)|*",
    L"SWF Files (*.swf)|*.swf|All files (*)|*",
    L"All files (*)|*",
    L"XML Files (*.xml)|*.xml|All files (*)|*",
    L"All files (*)|*",
};

wxCheckBox* addCheck(wxWindow* parent, wxSizer* sizer, const wxString& label, bool value)
{
    auto* check = new wxCheckBox(parent, wxID_ANY, label);
    check->SetValue(value);
    sizer->Add(check, 0, wxALL, 4);
    return check;
}

// Returns a column with the label on top; the caller adds the control below it and puts the column
// into a sizer.
wxBoxSizer* labelledRow(wxWindow* parent, const wxString& label)
{
    auto* row = new wxBoxSizer(wxVERTICAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    return row;
}

} // namespace

// The project pointer is kept and used again in execute and in the file chooser, so the project
// must outlive the dialog.
VqProjectOptionsDlg::VqProjectOptionsDlg(VqProject* project, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Project Options")), project(project)
{
    VqProjectOptions& options = *project->options();
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* first = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    launchBrowserCheck = addCheck(this, left, wxS("&Launch application before running"), options.launchBrowser());
    closeBrowserCheck = addCheck(this, left, wxS("&Close application on test complete"), options.closeBrowser());
    waitForAgentCheck = addCheck(this, left, wxS("&Wait for Agent before running"), options.waitForAgent());
    auto* right = new wxBoxSizer(wxVERTICAL);
    allowMultiCheck = addCheck(this, right, wxS("Allow &multiple Agent connections"), options.allowMultiConnection());
    // wxRB_GROUP starts the pair; the next radio button joins it, so choosing one clears the
    // other.
    acceptWhenLaunchedRadio = new wxRadioButton(this, ID_ACCEPT_WHEN_LAUNCHED,
                                                wxS("Accept connections only when launched"), wxDefaultPosition,
                                                wxDefaultSize, wxRB_GROUP);
    acceptAlwaysRadio = new wxRadioButton(this, ID_ACCEPT_ALWAYS, wxS("Always accept connections"));
    right->Add(acceptWhenLaunchedRadio, 0, wxALL, 4);
    right->Add(acceptAlwaysRadio, 0, wxALL, 4);
    first->Add(left, 1, wxEXPAND | wxALL, 4);
    first->Add(right, 1, wxEXPAND | wxALL, 4);
    top->Add(first, 0, wxEXPAND | wxALL, 4);
    (options.acceptConnectionAlways() ? acceptAlwaysRadio : acceptWhenLaunchedRadio)->SetValue(true);
    // Must follow the setting of the radio buttons, whose state it reads.
    applyConnectionRule();

    AppLoadType loadType = options.appLoadType();
    // A stored type outside the range would index past the tables, so it is shown as the first
    // type instead.
    if (loadType < VqProjectOptions::altStandalone || loadType > VqProjectOptions::altExecCommand)
        loadType = VqProjectOptions::altStandalone;
    auto* second = labelledRow(this, wxS("Loading &Type"));
    appTypeCombo = new wxComboBox(this, ID_APP_TYPE, appTypeList[loadType], wxDefaultPosition, wxDefaultSize,
                                  WXSIZEOF(appTypeList), appTypeList, wxCB_READONLY);
    second->Add(appTypeCombo, 1, wxEXPAND | wxALL, 4);
    // This text is temporary: appTypeSelected replaces it with the label of the chosen type.
    appUrlLabel = new wxStaticText(this, wxID_ANY, wxS("&Application URL"));
    second->Add(appUrlLabel, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    auto* appUrlRow = new wxBoxSizer(wxHORIZONTAL);
    appUrlText = new wxTextCtrl(this, wxID_ANY, options.launchParam());
    appUrlButton = newBrowseButton(this, ID_BROWSE);
    appUrlRow->Add(appUrlText, 1, wxEXPAND);
    appUrlRow->Add(appUrlButton, 0);
    second->Add(appUrlRow, 0, wxEXPAND | wxALL, 4);
    top->Add(second, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    typeRowsSizer = new wxBoxSizer(wxVERTICAL);
    remoteLoaderRow = labelledRow(this, wxS("&Remote Loader URL (VanquilLoader.html)"));
    auto* loaderUrlRow = new wxBoxSizer(wxHORIZONTAL);
    loaderUrlText = new wxTextCtrl(this, wxID_ANY, options.loaderURL());
    // Has the same id as the application row's button, but appTypeSelected hides it for each type,
    // so OnBtnAppUrlClick serves the application field only.
    loaderUrlButton = newBrowseButton(this, ID_BROWSE);
    loaderUrlRow->Add(loaderUrlText, 1, wxEXPAND);
    loaderUrlRow->Add(loaderUrlButton, 0);
    remoteLoaderRow->Add(loaderUrlRow, 1, wxEXPAND | wxALL, 4);
    sdkRow = labelledRow(this, wxS("Application is compiled with &SDK"));
    wxArrayString versions(WXSIZEOF(sdkList), sdkList);
    const wxString storedSdk = options.sdkVer().empty() ? defaultSdk : options.sdkVer();
    // A version this list does not know is offered as it is, so that OK keeps it.
    if (versions.Index(storedSdk) == wxNOT_FOUND)
        versions.Add(storedSdk);
    sdkCombo = new wxComboBox(this, wxID_ANY, storedSdk, wxDefaultPosition, wxDefaultSize, versions, wxCB_READONLY);
    sdkCombo->SetStringSelection(storedSdk);
    sdkRow->Add(sdkCombo, 0, wxALL, 4);
    typeRowsSizer->Add(remoteLoaderRow, 0, wxEXPAND);
    typeRowsSizer->Add(sdkRow, 0, wxEXPAND);
    top->Add(typeRowsSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);

    // Laid out first as altUseLoader, which shows the SDK row and the browse button, so that the
    // sizes measured below include both.
    appTypeSelected(VqProjectOptions::altUseLoader);
    SetSizerAndFit(top);
    Layout();
    CentreOnParent(wxBOTH);
    // The rows keep the size of the tallest type, so the dialog does not jump when the type changes.
    appUrlRow->SetMinSize(appUrlRow->GetSize());
    typeRowsSizer->SetMinSize(typeRowsSizer->GetSize());
    // The stored type is applied after the minimum sizes are set. An AIR application, for example,
    // shows neither type row, yet their space stays reserved.
    appTypeSelected(loadType);

    Bind(wxEVT_BUTTON, &VqProjectOptionsDlg::OnBtnAppUrlClick, this, ID_BROWSE);
    Bind(wxEVT_COMBOBOX, &VqProjectOptionsDlg::OnApplicationTypeSelect, this, ID_APP_TYPE);
    Bind(wxEVT_RADIOBUTTON, &VqProjectOptionsDlg::OnRadioBtnAcceptClick, this, ID_ACCEPT_WHEN_LAUNCHED);
    Bind(wxEVT_RADIOBUTTON, &VqProjectOptionsDlg::OnRadioBtnAcceptClick, this, ID_ACCEPT_ALWAYS);
}

// On Cancel the project's options are left untouched. After OK each option is set through its
// accessor on the live object; nothing here writes the project to disk.
bool VqProjectOptionsDlg::execute()
{
    if (ShowModal() != wxID_OK)
        return false;
    VqProjectOptions& options = *project->options();
    options.launchBrowser(launchBrowserCheck->GetValue());
    options.waitForAgent(waitForAgentCheck->GetValue());
    options.closeBrowser(closeBrowserCheck->GetValue());
    options.allowMultiConnection(allowMultiCheck->GetValue());
    options.acceptConnectionAlways(acceptAlwaysRadio->GetValue());
    AppLoadType type;
    // If the text matches no type, the stored type and SDK version both stay. The version is also
    // written only for altUseLoader, the type that shows its row, so the other types don't
    // overwrite it.
    if (appLoadType(type)) {
        options.appLoadType(type);
        if (type == VqProjectOptions::altUseLoader)
            options.sdkVer(sdkCombo->GetValue());
    }
    options.launchParam(appUrlText->GetValue());
    options.loaderURL(loaderUrlText->GetValue());
    return true;
}

// Brings the visible rows, the browse button and the label in line with the type. The range check
// guards the table index; a type outside it changes nothing.
void VqProjectOptionsDlg::appTypeSelected(AppLoadType type)
{
    if (type < VqProjectOptions::altStandalone || type > VqProjectOptions::altExecCommand)
        return;
    const TypeRows& rows = typeRows[type];
    // The last argument makes the search reach nested sizers. Showing a row also shows the windows
    // in it.
    typeRowsSizer->Show(remoteLoaderRow, rows.remoteLoader, true);
    typeRowsSizer->Show(sdkRow, rows.sdk, true);
    appUrlButton->Show(rows.browse);
    // Has to come after the remote loader row is shown, because that would make this button
    // visible again.
    loaderUrlButton->Hide();
    appUrlLabel->SetLabel(rows.label);
    Layout();
    Fit();
    Refresh();
}

// Finds the index of the shown text in appTypeList: "AIR application" gives 3. On false, type is
// not assigned, so callers must test the result before using it.
bool VqProjectOptionsDlg::appLoadType(AppLoadType& type) const
{
    const wxString text = appTypeCombo->GetValue();
    for (size_t i = 0; i < WXSIZEOF(appTypeList); ++i) {
        if (text == appTypeList[i]) {
            type = static_cast<AppLoadType>(i);
            return true;
        }
    }
    return false;
}

// The reverse of appLoadType; a type outside the range gives an empty string.
wxString VqProjectOptionsDlg::appLoadTypeToStr(AppLoadType type)
{
    if (type < VqProjectOptions::altStandalone || type > VqProjectOptions::altExecCommand)
        return wxString();
    return appTypeList[type];
}

// Accepting connections at all times implies allowing several, so the box is ticked and locked,
// and execute then stores true. Going back to the other mode unlocks the box but leaves it ticked.
void VqProjectOptionsDlg::applyConnectionRule()
{
    const bool always = acceptAlwaysRadio->GetValue();
    allowMultiCheck->Enable(!always);
    if (always)
        allowMultiCheck->SetValue(true);
}

void VqProjectOptionsDlg::OnApplicationTypeSelect(wxCommandEvent&)
{
    AppLoadType type;
    if (appLoadType(type))
        appTypeSelected(type);
}

void VqProjectOptionsDlg::OnRadioBtnAcceptClick(wxCommandEvent&)
{
    applyConnectionRule();
}

// Lets the user pick a file for the application field. The remote loader type takes a URL, so it
// returns early, as it does when the type can't be determined.
void VqProjectOptionsDlg::OnBtnAppUrlClick(wxCommandEvent&)
{
    AppLoadType type;
    if (!appLoadType(type) || type == VqProjectOptions::altRemoteLoader)
        return;
    // Starts in the folder of the current entry, with project->dir as the base for a relative one;
    // wxPATH_GET_VOLUME keeps the drive letter on Windows. An empty field gives the chooser no
    // folder.
    wxString startFolder;
    if (!appUrlText->IsEmpty())
        startFolder = absoluteFileName(wxFileName(appUrlText->GetValue()), project->dir).GetPath(wxPATH_GET_VOLUME);
    wxFileDialog dialog(this, wxS("Select File ..."), startFolder, wxEmptyString, fileFilters[type], wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxFileName chosen(dialog.GetPath());
    // Stored relative to the project folder where there is one: with /work/demo, the file
    // /work/demo/bin/app.swf becomes bin/app.swf. Without a project folder the absolute path is
    // kept.
    if (chosen.IsAbsolute() && !project->dir.empty())
        chosen.MakeRelativeTo(project->dir);
    wxString text = chosen.GetFullPath();
    // The text for this type is a command, so a path with spaces is quoted to stay one word:
    // tools/my app becomes "tools/my app". The other types take the path unquoted.
    if (type == VqProjectOptions::altExecCommand && text.Contains(wxS(" ")))
        text = wxS("\"") + text + wxS("\"");
    appUrlText->SetValue(text);
}
