#pragma once
// The notebook of script pages: focus given to the notebook passes, one event-loop turn later, to
// its selected page, so that the page receives the commands the frame offers the focused window.

#include <wx/aui/auibook.h>

wxDECLARE_EVENT(VQ_NOTEBOOK_FOCUS_EVT, wxCommandEvent);

class VqNotebook : public wxAuiNotebook {
public:
    VqNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxAUI_NB_DEFAULT_STYLE);

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnSetFocus2(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
