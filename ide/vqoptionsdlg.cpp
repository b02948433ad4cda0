/*
 * Builds the tabbed preferences dialog and carries values between its controls and the two records
 * given to execute. The constructor sorts the font faces, builds the pages inside the notebook,
 * sizes the dialog around them and binds the handlers last. execute then fills the controls, runs
 * the dialog modally and writes the records only after OK. Two switches, the custom-launch radio
 * button and the automatic-check box, decide whether other fields are enabled; the click handlers
 * and enableDependentFields keep those fields in step.
 */
#include "ide/vqoptionsdlg.h"

#include "ide/vqbrowsebutton.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// Called back by EnumerateFacenames for each face; returning true asks for the next one, while
// false would end the enumeration and leave the list short.
bool FontEnumerator::OnFacename(const wxString& facename)
{
    names->Add(facename);
    return true;
}

namespace {

// The page is the check box's parent and destroys it; the sizer only places it. Callers keep the
// pointer so that execute can read the box later.
wxCheckBox* addCheck(wxWindow* page, wxSizer* sizer, const wxString& label)
{
    auto* check = new wxCheckBox(page, wxID_ANY, label);
    sizer->Add(check, 0, wxALL, 4);
    return check;
}

wxPanel* newPage(wxNotebook* notebook)
{
    return new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
}

// The range is fixed here; initial shows until execute sets the stored value. The width is the
// larger of minWidth and what the control asks for: a minimum of 70 with a best width of 110 gives
// 110, with a best width of 60 it gives 70. The -1 leaves the height to the toolkit.
wxSpinCtrl* newSpin(wxWindow* page, int low, int high, int initial, int minWidth)
{
    auto* spin = new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                low, high, initial);
    // The toolkit's spin buttons may need more than the minimum.
    spin->SetMinSize(wxSize(std::max(minWidth, spin->GetBestSize().x), -1));
    return spin;
}

} // namespace

// The enumerator appends to the local array through its pointer, so the list is complete once
// EnumerateFacenames returns. The true argument limits it to fixed-width faces; if there are none
// the result is empty, which buildEditorPage allows for.
wxArrayString VqOptionsDlg::fixedWidthFaces()
{
    wxArrayString faces;
    FontEnumerator enumerator(&faces);
    enumerator.EnumerateFacenames(wxFONTENCODING_SYSTEM, true);
    return faces;
}

// faceNames must be filled and sorted before buildEditorPage copies it into the font list, because
// execute uses one index for both.
VqOptionsDlg::VqOptionsDlg(wxWindow* parent, wxArrayString faces)
    : wxDialog(parent, wxID_ANY, wxS("Preferences")), faceNames(std::move(faces))
{
    useWindowsAsUpdateReceivers();
    // Character-code order: capitals before small letters, whatever the locale says.
    faceNames.Sort();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    notebook = new wxNotebook(this, wxID_ANY);
    row->Add(notebook, 1, wxEXPAND | wxALL, 4);
    top->Add(row, 1, wxEXPAND | wxALL, 4);
    notebook->AddPage(buildRunnerPage(), wxS("Runner/Debugger"), false);
    notebook->AddPage(buildBrowserPage(), wxS("Browser/ADL"), false);
    notebook->AddPage(buildRecorderPage(), wxS("Recorder"), false);
    notebook->AddPage(buildEditorPage(), wxS("Editor"), false);
    notebook->AddPage(buildUpdatesPage(), wxS("Updates"), false);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    // Done once the pages and the button row are in, since the fitted size is computed from them.
    SetSizerAndFit(top);
    Layout();
    Centre(wxBOTH);
    // Needs lastCheckText, which buildUpdatesPage creates.
    RefreshLastCheckText();

    Bind(wxEVT_CLOSE_WINDOW, &VqOptionsDlg::OnClose, this);
    Bind(wxEVT_ACTIVATE, &VqOptionsDlg::VqOptionsDlgActivate, this);
    // Button, radio and check box events travel up from the pages to the dialog, so handlers bound
    // here by id receive them. Controls created with wxID_ANY have no handler here; execute just
    // reads them after OK.
    Bind(wxEVT_BUTTON, &VqOptionsDlg::BtnBrowseCustomClick, this, ID_BROWSE_CUSTOM);
    Bind(wxEVT_BUTTON, &VqOptionsDlg::BtnBrowseADLClick, this, ID_BROWSE_ADL);
    Bind(wxEVT_RADIOBUTTON, &VqOptionsDlg::RadioBtnLaunchCustomClick, this, ID_LAUNCH_CUSTOM);
    // The buttons other than Custom share one handler, since each of them switches the custom path
    // off.
    for (const int id : {ID_LAUNCH_FIREFOX, ID_LAUNCH_SAFARI, ID_LAUNCH_DEFAULT})
        Bind(wxEVT_RADIOBUTTON, &VqOptionsDlg::RadioBtnLaunchDefaultClick, this, id);
    Bind(wxEVT_CHECKBOX, &VqOptionsDlg::ChBoxAutoUpdateClick, this, ID_AUTO_UPDATE);
    Bind(wxEVT_BUTTON, &VqOptionsDlg::BtnCheckUpdateClick, this, ID_CHECK_UPDATE);
    Bind(VQ_UPDATE_NOTIFY, &VqOptionsDlg::OnUpdateNotify, this);
}

// execute dereferences these members without a test, so a check box removed here must be removed
// there too.
wxWindow* VqOptionsDlg::buildRunnerPage()
{
    wxPanel* page = newPage(notebook);
    auto* pageBox = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* first = new wxBoxSizer(wxVERTICAL);
    auto* second = new wxBoxSizer(wxVERTICAL);
    markReadOnlyCheck = addCheck(page, first, wxS("Mark &editors read-only when running"));
    autoSaveCheck = addCheck(page, first, wxS("&Auto save before run"));
    breakErrorsCheck = addCheck(page, first, wxS("&Break on errors"));
    animateCheck = addCheck(page, second, wxS("A&nimate current line when debugging"));
    oneWindowCheck = addCheck(page, second, wxS("Debu&gger use one window for new scripts"));
    showResultsCheck = addCheck(page, second, wxS("&Show results on test complete"));
    box->Add(first, 0, wxEXPAND);
    box->Add(second, 0, wxEXPAND);
    pageBox->Add(box, 0, wxEXPAND | wxALL, 8);
    page->SetSizer(pageBox);
    return page;
}

// wxRB_GROUP on the first radio button starts the group, and the ones made after it without that
// style join it. Keep them created one after another, so that choosing one clears the others.
wxWindow* VqOptionsDlg::buildBrowserPage()
{
    wxPanel* page = newPage(notebook);
    auto* pageBox = new wxBoxSizer(wxVERTICAL);
    auto* launchBox = new wxBoxSizer(wxVERTICAL);
    launchDefaultRadio = new wxRadioButton(page, ID_LAUNCH_DEFAULT, wxS("&Default"), wxDefaultPosition,
                                           wxDefaultSize, wxRB_GROUP);
    launchSafariRadio = new wxRadioButton(page, ID_LAUNCH_SAFARI, wxS("&Safari"));
    launchFirefoxRadio = new wxRadioButton(page, ID_LAUNCH_FIREFOX, wxS("&Firefox Mozilla"));
    launchCustomRadio = new wxRadioButton(page, ID_LAUNCH_CUSTOM, wxS("&Custom"));
    for (wxRadioButton* radio : {launchDefaultRadio, launchSafariRadio, launchFirefoxRadio, launchCustomRadio})
        launchBox->Add(radio, 0, wxALL, 4);
    auto* customRow = new wxBoxSizer(wxHORIZONTAL);
    customLaunchText = new wxTextCtrl(page, wxID_ANY);
    customLaunchText->SetMinSize(wxSize(320, -1));
    customBrowseButton = newBrowseButton(page, ID_BROWSE_CUSTOM);
    // Indented under "Custom".
    customRow->Add(customLaunchText, 1, wxEXPAND | wxLEFT, 18);
    customRow->Add(customBrowseButton, 0, wxEXPAND);
    launchBox->Add(customRow, 0, wxEXPAND | wxALL, 4);
    pageBox->Add(launchBox, 0, wxEXPAND | wxALL, 8);

    // The ADL path and its button stay enabled whatever launch choice is made.
    auto* adlBox = new wxBoxSizer(wxVERTICAL);
    adlBox->Add(new wxStaticText(page, wxID_ANY, wxS("&AIR Debug Launcher (ADL) Path")), 0, wxLEFT | wxRIGHT, 4);
    auto* adlRow = new wxBoxSizer(wxHORIZONTAL);
    adlPathText = new wxTextCtrl(page, wxID_ANY);
    adlPathText->SetMinSize(wxSize(320, -1));
    adlBrowseButton = newBrowseButton(page, ID_BROWSE_ADL);
    adlRow->Add(adlPathText, 1, wxEXPAND);
    adlRow->Add(adlBrowseButton, 0, wxEXPAND);
    adlBox->Add(adlRow, 0, wxEXPAND | wxALL, 4);
    pageBox->Add(adlBox, 0, wxEXPAND | wxALL, 8);
    page->SetSizer(pageBox);
    return page;
}

// In both boxes the position carries the meaning: execute maps entry 1 to true for useComponentId
// and verboseLocator, and entry 0 to false, so the labels can't be reordered alone. The 1 with
// wxRA_SPECIFY_COLS stacks the choices in one column.
wxWindow* VqOptionsDlg::buildRecorderPage()
{
    wxPanel* page = newPage(notebook);
    auto* pageBox = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString properties[] = {wxS("Use component '&automationName'"), wxS("Use component '&id' when available")};
    locatorPropertyBox = new wxRadioBox(page, wxID_ANY, wxS("Preferred Locator property"), wxDefaultPosition,
                                        wxDefaultSize, 2, properties, 1, wxRA_SPECIFY_COLS);
    const wxString lengths[] = {wxS("&Minimal, enough for identification"), wxS("&Verbose, including full hierarchy")};
    locatorLengthBox = new wxRadioBox(page, wxID_ANY, wxS("Locator length"), wxDefaultPosition, wxDefaultSize, 2,
                                      lengths, 1, wxRA_SPECIFY_COLS);
    row->Add(locatorPropertyBox, 1, wxALL, 4);
    row->Add(locatorLengthBox, 1, wxALL, 4);
    pageBox->Add(row, 0, wxEXPAND | wxALL, 8);
    page->SetSizer(pageBox);
    return page;
}

// The grid at the right has two columns and takes its cells in the order they are added, so each
// label must be followed directly by its control.
wxWindow* VqOptionsDlg::buildEditorPage()
{
    wxPanel* page = newPage(notebook);
    auto* pageBox = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    autoIndentCheck = addCheck(page, left, wxS("&Auto indent mode"));
    useTabCheck = addCheck(page, left, wxS("&Use tab character"));
    backspaceUnindentCheck = addCheck(page, left, wxS("&Backspace unindents"));
    undoAfterSaveCheck = addCheck(page, left, wxS("U&ndo after save"));
    syntaxHighlightCheck = addCheck(page, left, wxS("Use syntax &highlight"));
    createBackupCheck = addCheck(page, left, wxS("C&reate backup file"));
    lineNumbersCheck = addCheck(page, left, wxS("&Display line numbers"));
    findTextAtCursorCheck = addCheck(page, left, wxS("F&ind text at current position"));
    pageBox->Add(left, 0, wxALL, 8);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    autoCheckSyntaxCheck = addCheck(page, checks, wxS("Auto &check syntax"));
    autoCodeCompleteCheck = addCheck(page, checks, wxS("Auto code co&mpletion"));
    right->Add(checks, 0, wxEXPAND);
    right->Add(12, 12);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const int rowBorder = wxTOP | wxBOTTOM;
    grid->Add(new wxStaticText(page, wxID_ANY, wxS("&Font:")), 0, wxALIGN_CENTER_VERTICAL | rowBorder, 4);
    // Filled from faceNames in sorted order, so entry n of the choice is faceNames[n]; execute
    // relies on this in both directions.
    fontChoice = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, faceNames, 0, wxDefaultValidator,
                              wxS("ChoiceEditFont"));
    // An empty list has no entry 0 to select. The choice then stays without a selection, and
    // execute leaves fontName as it was.
    if (!faceNames.empty())
        fontChoice->SetSelection(0);
    grid->Add(fontChoice, 0, wxALIGN_CENTER_VERTICAL | rowBorder, 4);
    grid->Add(new wxStaticText(page, wxID_ANY, wxS("&Size:")), 0, wxALIGN_CENTER | rowBorder, 4);
    fontSizeSpin = newSpin(page, 0, 100, 0, 70);
    grid->Add(fontSizeSpin, 0, wxALIGN_CENTER_VERTICAL | rowBorder, 4);
    grid->Add(new wxStaticText(page, wxID_ANY, wxS("&Tab:")), 0, wxALIGN_CENTER | rowBorder, 16);
    tabSizeSpin = newSpin(page, 0, 100, 0, 70);
    grid->Add(tabSizeSpin, 0, wxALIGN_CENTER_VERTICAL | rowBorder, 16);
    right->Add(grid, 0, wxEXPAND | wxALL, 4);
    pageBox->Add(right, 0, wxEXPAND | wxALL, 8);
    page->SetSizer(pageBox);
    return page;
}

// The ids on the check box and the button connect them to ChBoxAutoUpdateClick and
// BtnCheckUpdateClick. The status text starts empty and is filled by OnUpdateNotify;
// RefreshLastCheckText completes the last-check line.
wxWindow* VqOptionsDlg::buildUpdatesPage()
{
    wxPanel* page = newPage(notebook);
    auto* pageBox = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, wxS("Auto check will only notify about new versions and will not "
                                                     "attempt to\ndownload the new version.")),
                0, wxALL, 4);
    column->Add(8, 8);
    autoUpdateCheck = new wxCheckBox(page, ID_AUTO_UPDATE, wxS("&Enable automatic update checks"));
    column->Add(autoUpdateCheck, 0, wxALL, 4);
    auto* intervalRow = new wxBoxSizer(wxHORIZONTAL);
    intervalLabel = new wxStaticText(page, wxID_ANY, wxS("Auto check &interval (in days):"));
    // The range starts at 1, so an interval of zero days can't be chosen.
    intervalSpin = newSpin(page, 1, 366, 7, 80);
    intervalRow->Add(intervalLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 18);
    intervalRow->Add(intervalSpin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    column->Add(intervalRow, 0, wxALL, 4);
    row->Add(column, 1, wxALL, 4);
    pageBox->Add(row, 0, wxEXPAND | wxALL, 4);

    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    checkUpdateButton = new wxButton(page, ID_CHECK_UPDATE, wxS("Check for update now"));
    updateStatusText = new wxStaticText(page, wxID_ANY, wxEmptyString);
    checkRow->Add(checkUpdateButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    checkRow->Add(updateStatusText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    pageBox->Add(checkRow, 0, wxALL, 4);
    // Takes the spare height, which pushes the last-check line to the bottom of the page.
    pageBox->AddStretchSpacer();
    lastCheckText = new wxStaticText(page, wxID_ANY, wxS("Last checked:"));
    pageBox->Add(lastCheckText, 0, wxALL, 8);
    page->SetSizer(pageBox);
    return page;
}

// Works in three stages: records to controls, the modal run, controls to records. A field copied
// in the first stage needs its counterpart in the last, or an edit would be lost on OK. Changes
// made while the dialog is open, including the one OnUpdateNotify makes to the automatic check,
// stay in the controls until then.
bool VqOptionsDlg::execute(Preferences& p, EditorPreferences& e)
{
    markReadOnlyCheck->SetValue(p.markReadOnly);
    autoSaveCheck->SetValue(p.autoSaveOnRun);
    breakErrorsCheck->SetValue(p.breakErrors);
    animateCheck->SetValue(p.animate);
    oneWindowCheck->SetValue(p.oneWindow);
    showResultsCheck->SetValue(p.showResultsOnTestComplete);
    // ChangeValue sets the text without sending the text event that SetValue would send.
    customLaunchText->ChangeValue(p.customLaunch);
    adlPathText->ChangeValue(p.adlExePath);
    locatorPropertyBox->SetSelection(p.useComponentId ? 1 : 0);
    locatorLengthBox->SetSelection(p.verboseLocator ? 1 : 0);
    autoIndentCheck->SetValue(e.autoIndent);
    useTabCheck->SetValue(e.useTab);
    backspaceUnindentCheck->SetValue(e.backspaceUnindent);
    undoAfterSaveCheck->SetValue(e.undoAfterSave);
    syntaxHighlightCheck->SetValue(e.syntaxHighlight);
    createBackupCheck->SetValue(e.createBackup);
    lineNumbersCheck->SetValue(e.lineNumbers);
    findTextAtCursorCheck->SetValue(e.findTextAtCursorPosition);
    autoCheckSyntaxCheck->SetValue(e.autoCheckSyntax);
    autoCodeCompleteCheck->SetValue(e.autoCodeComplete);
    fontSizeSpin->SetValue(e.fontSize);
    tabSizeSpin->SetValue(e.tabSize);
    autoUpdateCheck->SetValue(p.autoCheckEnable);
    intervalSpin->SetValue(p.autoCheckInterval);
    // Setting one button clears the rest of its group. lkDefault and any value without a case of
    // its own show as Default.
    switch (p.launchKind) {
    case lkSafari: launchSafariRadio->SetValue(true); break;
    case lkCustom: launchCustomRadio->SetValue(true); break;
    case lkFirefox: launchFirefoxRadio->SetValue(true); break;
    default: launchDefaultRadio->SetValue(true); break;
    }
    // The comparison is case-sensitive, so a stored name that differs from the face only in
    // capitals does not match.
    const int face = faceNames.Index(e.fontName, true);
    if (face != wxNOT_FOUND)
        fontChoice->SetSelection(face);
    updateStatusText->SetLabel(wxEmptyString);
    // Before the dialog shows: whether it is ever activated is the window manager's choice.
    enableDependentFields();

    // Cancel, and a close through OnClose, end here before either record is written.
    if (ShowModal() != wxID_OK)
        return false;

    p.markReadOnly = markReadOnlyCheck->GetValue();
    p.autoSaveOnRun = autoSaveCheck->GetValue();
    p.breakErrors = breakErrorsCheck->GetValue();
    p.animate = animateCheck->GetValue();
    p.oneWindow = oneWindowCheck->GetValue();
    p.showResultsOnTestComplete = showResultsCheck->GetValue();
    p.customLaunch = customLaunchText->GetValue();
    p.adlExePath = adlPathText->GetValue();
    p.useComponentId = locatorPropertyBox->GetSelection() == 1;
    p.verboseLocator = locatorLengthBox->GetSelection() == 1;
    e.autoIndent = autoIndentCheck->GetValue();
    e.useTab = useTabCheck->GetValue();
    e.backspaceUnindent = backspaceUnindentCheck->GetValue();
    e.undoAfterSave = undoAfterSaveCheck->GetValue();
    e.syntaxHighlight = syntaxHighlightCheck->GetValue();
    e.createBackup = createBackupCheck->GetValue();
    e.lineNumbers = lineNumbersCheck->GetValue();
    e.findTextAtCursorPosition = findTextAtCursorCheck->GetValue();
    e.autoCheckSyntax = autoCheckSyntaxCheck->GetValue();
    e.autoCodeComplete = autoCodeCompleteCheck->GetValue();
    e.fontSize = fontSizeSpin->GetValue();
    e.tabSize = tabSizeSpin->GetValue();
    // The index is turned back into a name through faceNames; with no selection the stored name is
    // kept.
    const int selected = fontChoice->GetSelection();
    if (selected != wxNOT_FOUND)
        e.fontName = faceNames[selected];
    p.autoCheckEnable = autoUpdateCheck->GetValue();
    p.autoCheckInterval = intervalSpin->GetValue();
    // The group lets one button be set at a time, so the order of these tests does not matter. If
    // none were set, launchKind would keep its value.
    if (launchDefaultRadio->GetValue())
        p.launchKind = lkDefault;
    else if (launchSafariRadio->GetValue())
        p.launchKind = lkSafari;
    else if (launchFirefoxRadio->GetValue())
        p.launchKind = lkFirefox;
    else if (launchCustomRadio->GetValue())
        p.launchKind = lkCustom;
    return true;
}

// The text field and its browse button change together, so the chooser can't fill a path that is
// switched off. A disabled field keeps its text, and execute still stores it.
void VqOptionsDlg::enableCustomLaunch(bool enable)
{
    customLaunchText->Enable(enable);
    customBrowseButton->Enable(enable);
}

// A disabled interval keeps its number, so turning the automatic check on again brings the same
// value back.
void VqOptionsDlg::enableInterval(bool enable)
{
    intervalSpin->Enable(enable);
    intervalLabel->Enable(enable);
}

// Ending the modal loop with wxID_CANCEL makes execute return false. EndModal is valid only while
// the dialog runs modally, hence the test; otherwise the dialog is hidden and stays alive. The
// event is not skipped, so the default close handling does not run as well.
void VqOptionsDlg::OnClose(wxCloseEvent&)
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// Takes its state from the switches, so it can be repeated with the same result. execute needs it
// because setting the controls in code sends no click events.
void VqOptionsDlg::enableDependentFields()
{
    enableCustomLaunch(launchCustomRadio->GetValue());
    enableInterval(autoUpdateCheck->GetValue());
}

// Runs when the dialog loses activation as well as when it gains it; either way the fields are set
// to what the switches say.
void VqOptionsDlg::VqOptionsDlgActivate(wxActivateEvent&)
{
    enableDependentFields();
}

// The chooser opens with no preset folder or name. Cancel leaves the field as it was; OK replaces
// its whole text with the full path.
void VqOptionsDlg::browseInto(wxTextCtrl* field, const wxString& message)
{
    wxFileDialog dialog(this, message, wxEmptyString, wxEmptyString, wxFileSelectorDefaultWildcardStr, wxFD_OPEN);
    if (dialog.ShowModal() == wxID_OK)
        field->ChangeValue(dialog.GetPath());
}

void VqOptionsDlg::BtnBrowseCustomClick(wxCommandEvent&)
{
    browseInto(customLaunchText, wxS("Find executable..."));
}

void VqOptionsDlg::BtnBrowseADLClick(wxCommandEvent&)
{
    browseInto(adlPathText, wxS("Find ADL executable..."));
}

// The event comes from the newly chosen button, so leaving Custom is noticed in
// RadioBtnLaunchDefaultClick, not here. Skip lets the event go on to further handlers.
void VqOptionsDlg::RadioBtnLaunchCustomClick(wxCommandEvent& event)
{
    enableCustomLaunch(true);
    event.Skip();
}

void VqOptionsDlg::RadioBtnLaunchDefaultClick(wxCommandEvent& event)
{
    enableCustomLaunch(false);
    event.Skip();
}

// Reads the state from the box, so one handler serves both ticking and clearing.
void VqOptionsDlg::ChBoxAutoUpdateClick(wxCommandEvent&)
{
    enableInterval(autoUpdateCheck->GetValue());
}
