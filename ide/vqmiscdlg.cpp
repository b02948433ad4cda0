/*
 * Builds two small dialogs in code: a message box with freely captioned buttons and the about box.
 * In the first, button ids run upward from ID_FIRST_BUTTON, so that subtracting it from a clicked
 * id gives the caption's index, which showModalDlg returns to its caller.
 */
#include "ide/vqmiscdlg.h"

#include "ide/vqresource.h"
#include "vqversion.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

// A null xpmIcon leaves the picture out. The controls belong to the dialog and the nested sizers
// to the top one, so nothing is deleted by hand.
VqModalDlg::VqModalDlg(wxWindow* parent, const char* const* xpmIcon, wxString message, wxArrayString& captions,
                       int defaultIndex, int escapeIndex)
    : wxDialog(parent, wxID_ANY, wxS("Vanquil"))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    if (xpmIcon) {
        auto* icon = new wxStaticBitmap(this, wxID_ANY, wxBitmap(xpmIcon));
        icon->Disable();
        messageRow->Add(icon, 0, wxALIGN_CENTER | wxLEFT | wxTOP | wxBOTTOM, 16);
    }
    auto* text = new wxStaticText(this, wxID_ANY, wxEmptyString);
    // Plain text: an "&" in a file name is shown, not taken for a mnemonic.
    text->SetLabelText(message);
    auto* textBorder = new wxBoxSizer(wxVERTICAL);
    textBorder->Add(text, 0, wxALIGN_CENTER | wxALL, 5);
    messageRow->Add(textBorder, 1, wxALIGN_CENTER | wxALL, 16);
    top->Add(messageRow, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Captions beyond maxButtons get no button.
    const int count = std::min(static_cast<int>(captions.size()), static_cast<int>(maxButtons));
    for (int i = 0; i < count; ++i) {
        auto* button = new wxButton(this, ID_FIRST_BUTTON + i, captions[i]);
        button->Bind(wxEVT_BUTTON, &VqModalDlg::OnBtnClick, this);
        buttons->Add(button, 0, wxALL, 5);
        // An index matching no button, such as -1, leaves the dialog without a default chosen
        // here.
        if (i == defaultIndex) {
            button->SetDefault();
            button->SetFocus();
        }
    }
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    // Escape acts as a click on the chosen button: with three captions and escapeIndex 2 the
    // result is 2. An index outside the buttons gives wxID_NONE, and Escape then does nothing.
    SetEscapeId(escapeIndex >= 0 && escapeIndex < count ? ID_FIRST_BUTTON + escapeIndex : wxID_NONE);
    // Stands until EndModal puts the clicked index in its place.
    SetReturnCode(escapeIndex);
    SetSizerAndFit(top);
}

void VqModalDlg::OnBtnClick(wxCommandEvent& event)
{
    EndModal(event.GetId() - ID_FIRST_BUTTON);
}

// Blocks until the dialog is answered. The dialog lives on the stack, which suits a modal one, and
// its parent is the application's top window, so wxTheApp must exist.
int showModalDlg(wxString message, wxArrayString& captions, int defaultIndex, int escapeIndex,
                 const char* const* xpmIcon)
{
    VqModalDlg dialog(wxTheApp->GetTopWindow(), xpmIcon, message, captions, defaultIndex, escapeIndex);
    dialog.Centre(wxBOTH);
    return dialog.ShowModal();
}

VqaAboutDlg::VqaAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("About Halvorn Vanquil"))
{
    SetBackgroundColour(*wxWHITE);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* logo = new wxStaticBitmap(this, wxID_ANY, wxBitmap(vqResource.getImage(VQ_IMAGE_ABOUT)));
    logo->Disable();
    top->Add(logo, 0, wxALIGN_CENTER);

    auto* lines = new wxBoxSizer(wxVERTICAL);
    // The third number is a fixed 0; only the first two come from the version header.
    const wxString product = wxString::Format(wxS("Halvorn Vanquil %d.%d.%d"), VQ_VERSION_MAJOR, VQ_VERSION_MINOR, 0);
    lines->Add(new wxStaticText(this, wxID_ANY, product), 0, wxALIGN_CENTER | wxBOTTOM, 1);
    lines->Add(new wxStaticText(this, wxID_ANY, wxString::Format(wxS("Build %d"), VQ_BUILD_NUMBER)), 0,
               wxALIGN_CENTER | wxBOTTOM, 1);
    auto* link = new wxGenericHyperlinkCtrl(this, wxID_ANY, wxS("halvorn.example/vanquil"),
                                     wxS("https://halvorn.example/vanquil"));
    link->SetNormalColour(*wxBLUE);
    lines->Add(link, 0, wxALIGN_CENTER | wxBOTTOM, 1);
    top->Add(lines, 0, wxALIGN_CENTER | wxALL, 16);

    auto* standard = new wxStdDialogButtonSizer;
    // The stock id brings its own label and closes the dialog without a handler here.
    auto* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    ok->SetFocus();
    standard->AddButton(ok);
    // Lays out the buttons added so far, so it has to follow AddButton.
    standard->Realize();
    top->Add(standard, 0, wxEXPAND | wxALL, 5);
    // Comes last, as the dialog is sized to what the sizers hold by now.
    SetSizerAndFit(top);
}
