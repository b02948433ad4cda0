/*
 * Creates a button whose minimum width comes from its own best size, leaving the height free.
 */
#include "ide/vqbrowsebutton.h"

#include <wx/button.h>

#include <algorithm>

wxButton* newBrowseButton(wxWindow* parent, int id)
{
    auto* button = new wxButton(parent, id, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->SetMinSize(wxSize(std::max(26, button->GetBestSize().x), -1));
    return button;
}
