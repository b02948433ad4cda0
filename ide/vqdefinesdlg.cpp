/*
 * Edits name and value pairs in a two-column grid inside a modal dialog. The grid is the working
 * copy: execute fills it from the caller's list and replaces that list with the result of rows
 * only after OK, so cancelling changes nothing. The button handlers alter the grid directly, with
 * cursorOnRow telling whether there is a row to act on. The two key handlers settle whether Tab,
 * Enter and Escape act on the dialog or on an open cell editor.
 */
#include "ide/vqdefinesdlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

wxBEGIN_EVENT_TABLE(VqDefinesDlg, wxDialog)
    EVT_BUTTON(VqDefinesDlg::ID_ADD, VqDefinesDlg::OnBtnAdd)
    EVT_BUTTON(VqDefinesDlg::ID_EDIT, VqDefinesDlg::OnBtnEdit)
    EVT_BUTTON(VqDefinesDlg::ID_REMOVE, VqDefinesDlg::OnBtnRemove)
    EVT_UPDATE_UI(VqDefinesDlg::ID_EDIT, VqDefinesDlg::OnBtnEditUpdate)
    EVT_UPDATE_UI(VqDefinesDlg::ID_REMOVE, VqDefinesDlg::OnBtnEditUpdate)
    EVT_KEY_DOWN(VqDefinesDlg::OnKeyDown)
    EVT_CHAR_HOOK(VqDefinesDlg::OnCharHook)
wxEND_EVENT_TABLE()

VqDefinesDlg::VqDefinesDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("Defines"))
{
    // Taken before the sizer fits the dialog to its contents; a width of 500 here gives the Value
    // column 380.
    const int widthBeforeLayout = GetSize().GetWidth();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              wxS("Define project globals values to pass to test scripts (command line option -d)")),
             0, wxALL, 16);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // wxWANTS_CHARS lets the grid receive Tab and Enter, which dialog navigation could otherwise
    // consume before OnKeyDown sees them.
    grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxTAB_TRAVERSAL);
    grid->CreateGrid(0, 2);
    grid->SetMargins(0, 0);
    grid->SetColLabelValue(0, wxS("Name"));
    grid->SetColLabelValue(1, wxS("Value"));
    // The label height follows the font through the row height: 25 pixels give 32, the fraction
    // being cut off.
    grid->SetColLabelSize(static_cast<int>(grid->GetDefaultRowSize() * 1.3));
    grid->SetRowLabelSize(0);
    grid->SetMinSize(wxSize(400, 240));
    grid->SetColSize(0, 100);
    grid->SetColSize(1, widthBeforeLayout - 120);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    row->Add(grid, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, ID_ADD, wxS("&Add")), 0, wxLEFT | wxBOTTOM, 5);
    buttons->Add(new wxButton(this, ID_EDIT, wxS("&Edit")), 0, wxLEFT | wxBOTTOM, 5);
    buttons->Add(new wxButton(this, ID_REMOVE, wxS("&Remove")), 0, wxLEFT | wxBOTTOM, 5);
    row->Add(buttons, 0);
    top->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* standard = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    standard->AddButton(ok);
    standard->AddButton(new wxButton(this, wxID_CANCEL));
    standard->Realize();
    top->Add(standard, 0, wxEXPAND | wxALL, 5);

    SetSizerAndFit(top);
    Centre(wxBOTH);
}

// Appends to whatever the grid already holds, so a dialog object is meant for one execute call.
void VqDefinesDlg::fill(const VqPredefines& vars)
{
    for (size_t i = 0; i < vars.size(); ++i) {
        grid->AppendRows(1);
        const int r = grid->GetNumberRows() - 1;
        grid->SetCellValue(r, 0, vars[i].name);
        grid->SetCellValue(r, 1, vars[i].value);
    }
}

VqPredefines VqDefinesDlg::rows()
{
    // OK pressed while a cell is edited: the typed text counts.
    if (grid->IsCellEditControlEnabled())
        grid->DisableCellEditControl();
    VqPredefines result;
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        const wxString name = grid->GetCellValue(r, 0);
        // A row without a name is dropped even if it has a value. Repeated names are kept in grid
        // order: A=1, an unnamed 2 and A=3 give A=1 and A=3.
        if (!name.empty())
            result.push_back(VqPredefineVariable{name.ToStdWstring(), grid->GetCellValue(r, 1).ToStdWstring()});
    }
    return result;
}

bool VqDefinesDlg::execute(VqPredefines& vars)
{
    fill(vars);
    if (ShowModal() != wxID_OK)
        return false;
    vars = rows();
    return true;
}

bool VqDefinesDlg::cursorOnRow() const
{
    // The grid reports row -1 when no cell is current, as when it is empty.
    const int row = grid->GetGridCursorRow();
    return row >= 0 && row < grid->GetNumberRows();
}

void VqDefinesDlg::OnBtnAdd(wxCommandEvent&)
{
    if (!grid->AppendRows(1))
        return;
    const int r = grid->GetNumberRows() - 1;
    // OnBtnRemove prefers a selection to the cursor, so an old selection left here would make it
    // delete those rows instead of the new one. The cursor must move before editing starts,
    // because the editor opens on the cursor's cell.
    grid->ClearSelection();
    grid->MakeCellVisible(r, 0);
    grid->SetGridCursor(r, 0);
    grid->EnableCellEditControl();
}

void VqDefinesDlg::OnBtnEdit(wxCommandEvent&)
{
    if (!cursorOnRow())
        return;
    grid->ClearSelection();
    grid->MakeCellVisible(grid->GetGridCursorRow(), grid->GetGridCursorCol());
    grid->EnableCellEditControl();
}

void VqDefinesDlg::OnBtnRemove(wxCommandEvent&)
{
    // The two arrays run in parallel, entry i of each giving opposite corners of one selected
    // block.
    const wxGridCellCoordsArray topLeft = grid->GetSelectionBlockTopLeft();
    const wxGridCellCoordsArray bottomRight = grid->GetSelectionBlockBottomRight();
    if (!topLeft.empty() && topLeft.size() == bottomRight.size()) {
        std::vector<int> rows;
        for (size_t i = 0; i < topLeft.size(); ++i)
            for (int r = topLeft[i].GetRow(); r <= bottomRight[i].GetRow(); ++r)
                rows.push_back(r);
        // Blocks may overlap: rows 1 to 3 and 3 to 4 collect 1, 2, 3, 3, 4, and without the
        // duplicate removed a second deletion at 3 would take a row that had moved up.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // From the highest down, so that the rows still to go keep their numbers.
        for (auto r = rows.rbegin(); r != rows.rend(); ++r)
            grid->DeleteRows(*r, 1);
    } else if (cursorOnRow()) {
        grid->DeleteRows(grid->GetGridCursorRow(), 1);
    }
}

void VqDefinesDlg::OnBtnEditUpdate(wxUpdateUIEvent& event)
{
    event.Enable(cursorOnRow());
}

void VqDefinesDlg::OnKeyDown(wxKeyEvent& event)
{
    const bool editing = grid->IsCellEditControlEnabled();
    const int modifiers = event.GetModifiers();
    if (event.GetKeyCode() == WXK_TAB && !editing && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        // Tab leaves the grid instead of moving between its cells.
        grid->Navigate(modifiers == wxMOD_SHIFT ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    // While a cell is being edited, Enter is skipped instead, so that it finishes the edit rather
    // than closing the dialog.
    if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) && !editing) {
        EndModal(wxID_OK);
        return;
    }
    event.Skip();
}

void VqDefinesDlg::OnCharHook(wxKeyEvent& event)
{
    // Escape in an open cell editor abandons that cell's edit, as the grid itself does, and leaves the
    // dialog with the changes made before it.
    if (event.GetKeyCode() == WXK_ESCAPE && grid->IsCellEditControlEnabled()) {
        // GetCellEditor hands out a counted reference, which DecRef gives back. Reset has to come
        // before the editor is closed: closing stores the editor's text in the cell, and after
        // Reset that is the value from before the edit.
        wxGridCellEditor* editor = grid->GetCellEditor(grid->GetGridCursorRow(), grid->GetGridCursorCol());
        editor->Reset();
        editor->DecRef();
        grid->DisableCellEditControl();
        return;
    }
    event.Skip();
}
