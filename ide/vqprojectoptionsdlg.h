#pragma once
// The Project Options dialog: how the project's application under test is launched and loaded, and
// how agent connections are accepted. It reads and writes the options through the project only.

#include "vqprojectoptions.h"

#include <wx/dialog.h>

class VqProject;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class VqProjectOptionsDlg : public wxDialog {
public:
    enum { ID_BROWSE = 1001, ID_APP_TYPE = 1002, ID_ACCEPT_WHEN_LAUNCHED = 1003, ID_ACCEPT_ALWAYS = 1004 };
    using AppLoadType = VqProjectOptions::AppLoadType;

    VqProjectOptionsDlg(VqProject* project, wxWindow* parent);

    // On OK writes the options back and returns true; any other end writes nothing.
    bool execute();
    void appTypeSelected(AppLoadType type);
    bool appLoadType(AppLoadType& type) const;
    static wxString appLoadTypeToStr(AppLoadType type);

    // The captions by load type, and the SDK versions offered.
    static const wxString appTypeList[5];
    static const wxString sdkList[8];

    VqProject* project;
    wxStaticText* appUrlLabel;
    wxTextCtrl* appUrlText;
    wxTextCtrl* loaderUrlText;
    wxComboBox* appTypeCombo;
    wxComboBox* sdkCombo;
    wxBoxSizer* typeRowsSizer;
    wxBoxSizer* remoteLoaderRow;
    wxBoxSizer* sdkRow;
    wxButton* appUrlButton;
    wxButton* loaderUrlButton;
    wxCheckBox* waitForAgentCheck;
    wxCheckBox* launchBrowserCheck;
    wxCheckBox* closeBrowserCheck;
    wxCheckBox* allowMultiCheck;
    wxRadioButton* acceptWhenLaunchedRadio;
    wxRadioButton* acceptAlwaysRadio;

private:
    void applyConnectionRule();
    void OnApplicationTypeSelect(wxCommandEvent& event);
    void OnRadioBtnAcceptClick(wxCommandEvent& event);
    void OnBtnAppUrlClick(wxCommandEvent& event);
};
