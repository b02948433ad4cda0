#pragma once
// The Preferences dialog: five pages of controls over the two preference records, and the update
// check started from its Updates page. It moves values between records and controls only; the
// caller loads and saves the preferences file.

#include "ide/vqconfig.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxRadioBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// Collects the face names the system reports.
class FontEnumerator : public wxFontEnumerator {
public:
    explicit FontEnumerator(wxArrayString* names) : names(names) {}
    bool OnFacename(const wxString& facename) override;

private:
    wxArrayString* names;
};

class VqOptionsDlg : public wxDialog {
public:
    enum {
        ID_LAUNCH_DEFAULT = 1051,
        ID_LAUNCH_FIREFOX = 1053,
        ID_LAUNCH_SAFARI = 1054,
        ID_LAUNCH_CUSTOM = 1055,
        ID_BROWSE_CUSTOM = 1056,
        ID_AUTO_UPDATE = 1057,
        ID_CHECK_UPDATE = 1058,
        ID_BROWSE_ADL = 1059,
    };

    // faces: the font list's entries, in any order; the system's fixed-width faces by default.
    explicit VqOptionsDlg(wxWindow* parent, wxArrayString faces = fixedWidthFaces());

    // Fills the controls, runs the dialog; on OK copies them back and returns true, otherwise
    // leaves both records as they were.
    bool execute(Preferences& p, EditorPreferences& e);
    void RefreshLastCheckText();

    static wxArrayString fixedWidthFaces();

    wxArrayString faceNames;
    wxNotebook* notebook;
    wxCheckBox* markReadOnlyCheck;
    wxCheckBox* autoSaveCheck;
    wxCheckBox* breakErrorsCheck;
    wxCheckBox* animateCheck;
    wxCheckBox* oneWindowCheck;
    wxCheckBox* showResultsCheck;
    wxRadioButton* launchDefaultRadio;
    wxRadioButton* launchSafariRadio;
    wxRadioButton* launchFirefoxRadio;
    wxRadioButton* launchCustomRadio;
    wxTextCtrl* customLaunchText;
    wxButton* customBrowseButton;
    wxTextCtrl* adlPathText;
    wxButton* adlBrowseButton;
    wxRadioBox* locatorPropertyBox;
    wxRadioBox* locatorLengthBox;
    wxCheckBox* autoIndentCheck;
    wxCheckBox* useTabCheck;
    wxCheckBox* backspaceUnindentCheck;
    wxCheckBox* undoAfterSaveCheck;
    wxCheckBox* syntaxHighlightCheck;
    wxCheckBox* createBackupCheck;
    wxCheckBox* lineNumbersCheck;
    wxCheckBox* findTextAtCursorCheck;
    wxCheckBox* autoCheckSyntaxCheck;
    wxCheckBox* autoCodeCompleteCheck;
    wxChoice* fontChoice;
    wxSpinCtrl* fontSizeSpin;
    wxSpinCtrl* tabSizeSpin;
    wxCheckBox* autoUpdateCheck;
    wxStaticText* intervalLabel;
    wxSpinCtrl* intervalSpin;
    wxButton* checkUpdateButton;
    wxStaticText* updateStatusText;
    wxStaticText* lastCheckText;

private:
    wxWindow* buildRunnerPage();
    wxWindow* buildBrowserPage();
    wxWindow* buildRecorderPage();
    wxWindow* buildEditorPage();
    wxWindow* buildUpdatesPage();
    void enableCustomLaunch(bool enable);
    void enableInterval(bool enable);
    // The fields that follow a switch, as the switches now stand.
    void enableDependentFields();
    void browseInto(wxTextCtrl* field, const wxString& message);

    void OnClose(wxCloseEvent& event);
    void VqOptionsDlgActivate(wxActivateEvent& event);
    void BtnBrowseCustomClick(wxCommandEvent& event);
    void BtnBrowseADLClick(wxCommandEvent& event);
    void RadioBtnLaunchCustomClick(wxCommandEvent& event);
    void RadioBtnLaunchDefaultClick(wxCommandEvent& event);
    void ChBoxAutoUpdateClick(wxCommandEvent& event);
    void BtnCheckUpdateClick(wxCommandEvent& event);
    void OnUpdateNotify(wxCommandEvent& event);
};
