#pragma once
// The new-version dialog: the offered release with the service's message, and the choice to visit
// its site, be reminded later, or not be told about this build again.

#include <wx/dialog.h>

#include <cstdint>

struct VqUpdateInfo;

class VqUpdateDlg : public wxDialog {
public:
    enum { ID_NOT_INTERESTED = 1001, ID_REMIND = 1002, ID_GO = 1003 };

    // Copies what it needs; info stays the caller's.
    VqUpdateDlg(wxWindow* parent, VqUpdateInfo* info);

private:
    void GoBtnClick(wxCommandEvent& event);
    void RemindBtnClick(wxCommandEvent& event);
    void NotInterestBtnClick(wxCommandEvent& event);

    wxString url;
    int32_t buildNum;
};

// Opens an http or https address in the default browser, as one argument; false, and nothing
// started, for any other address or without a browser.
bool openUpdateSite(const wxString& url);

// Update notifications go to the window with the id they name, looked up on the main thread.
void useWindowsAsUpdateReceivers();
