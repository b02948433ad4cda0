// The Preferences dialog's update check: its button, the check's notifications and the last-check line.
#include "ide/vqoptionsdlg.h"

#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "omrellib/_datetime.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <memory>

// Disabled first, so that a second check can't be started from here while one runs; the first
// report other than progress enables the button again in OnUpdateNotify.
void VqOptionsDlg::BtnCheckUpdateClick(wxCommandEvent&)
{
    checkUpdateButton->Disable();
    checkForVanquilUpdate(GetId());
}

void VqOptionsDlg::OnUpdateNotify(wxCommandEvent& event)
{
    // The record is owned from here on and freed on each return; the event's pointer is cleared so
    // that it no longer refers to it.
    std::unique_ptr<VqUpdateInfo> info(static_cast<VqUpdateInfo*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (event.GetInt() != VqCheckForUpdate::crProgress)
        checkUpdateButton->Enable();
    // The service's texts are shown as they are.
    updateStatusText->SetLabelText(event.GetString());
    RefreshLastCheckText();
    updateStatusText->GetParent()->Layout();
    if (!info)
        return;
    VqUpdateDlg dialog(this, info.get());
    if (dialog.ShowModal() == 1) {
        // SetValue sends no click event, so the interval fields are enabled by hand.
        autoUpdateCheck->SetValue(true);
        enableInterval(true);
    }
}

void VqOptionsDlg::RefreshLastCheckText()
{
    using Omrel::DateTime::GDateTime;
    wxString text = wxS("Never");
    // An empty date, or one that fails to parse, leaves the text at "Never".
    if (!prefs.lastCheckDate.empty()) {
        try {
            const GDateTime date = GDateTime::str2date(prefs.lastCheckDate.wc_str(), L"yyyy-MM-dd");
            text = date.dateTime2str(GDateTime::longDateFormat.c_str());
        } catch (const Omrel::DateTime::GDateTimeException&) {
        }
    }
    lastCheckText->SetLabelText(wxS("Last checked: ") + text);
}
