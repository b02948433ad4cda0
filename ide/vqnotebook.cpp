/*
 * Passes focus given to the notebook on to its selected page in two steps: OnSetFocus queues a
 * private event, and OnSetFocus2 moves the focus when that event is handled.
 */
#include "ide/vqnotebook.h"

wxDEFINE_EVENT(VQ_NOTEBOOK_FOCUS_EVT, wxCommandEvent);

wxBEGIN_EVENT_TABLE(VqNotebook, wxAuiNotebook)
    EVT_SET_FOCUS(VqNotebook::OnSetFocus)
    EVT_COMMAND(wxID_ANY, VQ_NOTEBOOK_FOCUS_EVT, VqNotebook::OnSetFocus2)
wxEND_EVENT_TABLE()

VqNotebook::VqNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxAuiNotebook(parent, id, pos, size, style)
{
}

void VqNotebook::OnSetFocus(wxFocusEvent&)
{
    if (GetSelection() < 0)
        return;
    // Not at once: the toolkit is still moving the focus here.
    wxCommandEvent focus(VQ_NOTEBOOK_FOCUS_EVT, GetId());
    AddPendingEvent(focus);
}

void VqNotebook::OnSetFocus2(wxCommandEvent&)
{
    // Read again, since the selection may have changed while the event was queued.
    const int selection = GetSelection();
    if (selection < 0 || static_cast<size_t>(selection) >= GetPageCount())
        return;
    if (wxWindow* page = GetPage(selection))
        page->SetFocus();
}
