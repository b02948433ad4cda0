/*
 * Shows an offered release and turns the user's choice into a stored preference and a modal
 * result. The buttons end the dialog through EndModal, so it has to be run with ShowModal;
 * reminding later returns 1 and the other two choices return 0. Two free functions complete the
 * path: one opens the release's address in a browser, the other lets update notifications find
 * their window by id.
 */
#include "ide/vqupdatedlg.h"

#include "ide/vqconfig.h"
#include "ide/vqupdate.h"
#include "omrellib/_debug.h"
#include "vqbrowser.h"
#include "vqs/vqsprocesslaunch.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uri.h>
#include <wx/utils.h>

DBG_UNIT_REGISTER()

VqUpdateDlg::VqUpdateDlg(wxWindow* parent, VqUpdateInfo* info)
    : wxDialog(parent, wxID_ANY, wxS("Vanquil update")), url(info->url), buildNum(info->build_num)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxBoxSizer(wxVERTICAL);
    // Both texts are shown as they are: an "&" in the service's message is no mnemonic.
    auto* heading = new wxStaticText(this, wxID_ANY, wxEmptyString);
    heading->SetLabelText(wxString::Format(wxS("New Vanquil version %d.%d build %d available!"), info->ver_major,
                                           info->ver_minor, info->build_num));
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // The cast drops the fraction: 9 points become 10.8 and then 10.
    font.SetPointSize(static_cast<int>(font.GetPointSize() * 1.2));
    heading->SetFont(font);
    group->Add(heading, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 16);
    auto* message = new wxStaticText(this, wxID_ANY, wxEmptyString);
    message->SetLabelText(info->message);
    group->Add(message, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 16);
    top->Add(group, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* go = new wxButton(this, ID_GO, wxS("&Go to site"));
    buttons->Add(go, 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_REMIND, wxS("&Remind me later")), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ID_NOT_INTERESTED, wxS("&Not interested in this update")), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    go->SetDefault();
    go->SetFocus();
    // The fitted size comes from the texts and the enlarged font, so this follows their setup.
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &VqUpdateDlg::GoBtnClick, this, ID_GO);
    Bind(wxEVT_BUTTON, &VqUpdateDlg::RemindBtnClick, this, ID_REMIND);
    Bind(wxEVT_BUTTON, &VqUpdateDlg::NotInterestBtnClick, this, ID_NOT_INTERESTED);
}

void VqUpdateDlg::GoBtnClick(wxCommandEvent&)
{
    // The dialog closes whether or not a browser can be started. EndModal does not destroy the
    // object, so url is still valid on the next line.
    EndModal(0);
    openUpdateSite(url);
}

void VqUpdateDlg::RemindBtnClick(wxCommandEvent&)
{
    // Drops any stored build to ignore, so that an earlier "not interested" does not silence the
    // reminder.
    resetUpdateIgnoreUpToBuildNum();
    EndModal(1);
}

void VqUpdateDlg::NotInterestBtnClick(wxCommandEvent&)
{
    // Uses the build number copied at construction, as info belongs to the caller.
    setUpdateIgnoreUpToBuildNum(buildNum);
    EndModal(0);
}

bool openUpdateSite(const wxString& url)
{
    const wxString scheme = wxURI(url).GetScheme().Lower();
    if (scheme != wxS("http") && scheme != wxS("https")) {
        DBG_TRACE(L"UPD: not opening %s", url.wc_str());
        return false;
    }
    const std::wstring browser = defaultBrowserPath();
    if (browser.empty())
        return false;
    // It stays open after the program, with whatever it starts.
    return Omrel::VQS::launchProcess({browser, url.ToStdWstring()}, nullptr, false).leader != 0;
}

void useWindowsAsUpdateReceivers()
{
    setUpdateReceiverLookup([](long windowId) -> wxEvtHandler* {
        wxWindow* window = wxWindow::FindWindowById(windowId);
        // The window's current event handler is returned rather than the window itself, so
        // handlers pushed onto it see the notification first. Null makes deliver drop it.
        return window ? window->GetEventHandler() : nullptr;
    });
}
