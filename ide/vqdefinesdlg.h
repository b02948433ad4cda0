#pragma once
// The Defines dialog: the project's predefined script globals, one name and value per grid row.

#include "ide/vqmainview.h"

#include <wx/dialog.h>
#include <wx/grid.h>

class VqDefinesDlg : public wxDialog {
public:
    enum { ID_ADD = 1000, ID_EDIT = 1001, ID_REMOVE = 1002 };

    explicit VqDefinesDlg(wxWindow* parent);

    // On OK the edited list replaces vars and the result is true; any other ending leaves vars as it was.
    bool execute(VqPredefines& vars);

    // Fills the grid from vars; execute does it before showing the dialog.
    void fill(const VqPredefines& vars);
    // The list the grid holds now: an open cell editor is committed first, rows without a name are dropped.
    VqPredefines rows();

    wxGrid* grid;

private:
    void OnBtnAdd(wxCommandEvent& event);
    void OnBtnEdit(wxCommandEvent& event);
    void OnBtnRemove(wxCommandEvent& event);
    void OnBtnEditUpdate(wxUpdateUIEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    bool cursorOnRow() const;

    wxDECLARE_EVENT_TABLE();
};
