#pragma once
// The question box with up to sixteen answers, and the About box.

#include <wx/arrstr.h>
#include <wx/dialog.h>

class VqModalDlg : public wxDialog {
public:
    enum { ID_FIRST_BUTTON = 1001, maxButtons = 16 };

    // Ends with the index of the pressed button; xpmIcon may be null.
    VqModalDlg(wxWindow* parent, const char* const* xpmIcon, wxString message, wxArrayString& captions,
               int defaultIndex, int escapeIndex);

private:
    void OnBtnClick(wxCommandEvent& event);
};

// Asks over the application's top window; the index of the answer.
int showModalDlg(wxString message, wxArrayString& captions, int defaultIndex, int escapeIndex,
                 const char* const* xpmIcon = nullptr);

class VqaAboutDlg : public wxDialog {
public:
    explicit VqaAboutDlg(wxWindow* parent);
};
