#include "ide/vqscriptviewfind.h"

#include "ide/vqconfig.h"
#include "ide/vqscriptview.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

wxFindReplaceData g_findData;
wxFindReplaceDialog* g_dlgFind = nullptr;
wxFindReplaceDialog* g_dlgReplace = nullptr;

namespace {

// The dialogs need no destroying at exit: each goes with the page that opened it and clears its
// pointer as it goes.
struct FindReplaceDialogInitializer {
    FindReplaceDialogInitializer() { g_findData.SetFlags(wxFR_DOWN); }
} findReplaceDialogInitializer;

// The dialog's flags that are also the control's search options.
int searchOptions(int flags)
{
    return flags & (wxFR_WHOLEWORD | wxFR_MATCHCASE);
}

// Whether the selection is exactly a match of the text, as the control matches it: with letter
// case ignored, a match may differ from the text and still be the one just found.
bool selectionIsMatch(wxStyledTextCtrl& control, const wxString& text, int flags)
{
    const int from = control.GetSelectionStart();
    const int to = control.GetSelectionEnd();
    if (from == to || text.empty())
        return false;
    int matchEnd = 0;
    return control.FindText(from, to, text, searchOptions(flags), &matchEnd) == from && matchEnd == to;
}

void focusOpenDialogs()
{
    if (g_dlgFind)
        g_dlgFind->SetFocus();
    if (g_dlgReplace)
        g_dlgReplace->SetFocus();
}

void forget(wxFindReplaceDialog* dialog)
{
    if (dialog == g_dlgFind)
        g_dlgFind = nullptr;
    else if (dialog == g_dlgReplace)
        g_dlgReplace = nullptr;
}

// Replaces the selection and selects the replacement, the caret on its far side in the search
// direction: the next search starts beyond it, never inside it.
void replaceSelection(wxStyledTextCtrl& control, const wxString& replacement, int flags)
{
    const int start = control.GetSelectionStart();
    control.ReplaceSelection(replacement);
    const int end = start + VqScriptView::calcUTF8Len(replacement, 0, static_cast<int>(replacement.length()));
    if (flags & wxFR_DOWN)
        control.SetSelection(start, end);
    else
        control.SetSelection(end, start);
}

} // namespace

void VqScriptView::openFindDialog(bool replace)
{
    wxFindReplaceDialog*& dialog = replace ? g_dlgReplace : g_dlgFind;
    if (!dialog) {
        const wxString word = wordAtCaret();
        if (GetSelectionStart() != GetSelectionEnd())
            g_findData.SetFindString(GetSelectedText());
        else if (editPrefs.findTextAtCursorPosition && !word.empty())
            g_findData.SetFindString(word);
        dialog = new wxFindReplaceDialog(this, &g_findData, replace ? wxS("Find and replace") : wxS("Find"),
                                         replace ? wxFR_REPLACEDIALOG : 0);
        wxFindReplaceDialog* const created = dialog;
        created->Bind(wxEVT_DESTROY, [created](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == created)
                forget(created);
            event.Skip();
        });
        // The toolkit makes the frame the dialog's parent window: the dialog's events go to this
        // page instead, and the dialog goes with the page, so a later command opens a new one.
        const wxWeakRef<VqScriptView> page(this);
        const auto toPage = [page](wxFindDialogEvent& event) {
            if (page)
                page->GetEventHandler()->ProcessEvent(event);
        };
        for (const auto& type : {wxEVT_FIND, wxEVT_FIND_NEXT, wxEVT_FIND_REPLACE, wxEVT_FIND_REPLACE_ALL})
            created->Bind(type, toPage);
        created->Bind(wxEVT_FIND_CLOSE, toPage);
        const wxWeakRef<wxFindReplaceDialog> owned(created);
        Bind(wxEVT_DESTROY, [this, owned](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != this || !owned)
                return;
            forget(owned);
            owned->Destroy();
        });
    }
    dialog->Show();
    dialog->SetFocus();
}

bool VqScriptView::findCommandEnabled(int id)
{
    if (id == wxID_FIND)
        return !g_dlgReplace;
    if (id == wxID_REPLACE)
        return !GetReadOnly() && !g_dlgFind;
    return false;
}

bool VqScriptView::find(const wxString& text, int flags, int& start, int& end)
{
    // An empty text would match everywhere without moving on.
    if (text.empty())
        return false;
    const bool down = flags & wxFR_DOWN;
    int from = GetCurrentPos();
    if (selectionIsMatch(*this, text, flags))
        from = down ? GetSelectionEnd() : GetSelectionStart();
    int matchEnd = 0;
    const int match = FindText(from, down ? GetLength() : 0, text, searchOptions(flags), &matchEnd);
    if (match < 0 || match >= GetLength())
        return false;
    // The match's own end: with letter case ignored, its bytes need not be as many as the text's.
    start = match;
    end = matchEnd;
    SetSelection(start, end);
    return true;
}

void VqScriptView::cantFind(const wxString& text)
{
    wxMessageBox(wxString::Format(wxS("The '%s' was not found."), text), wxS("Vanquil"), wxOK | wxICON_EXCLAMATION,
                 this);
    focusOpenDialogs();
}

void VqScriptView::OnFindDialog(wxFindDialogEvent& event)
{
    const wxEventType type = event.GetEventType();
    const wxString text = event.GetFindString();
    const int flags = event.GetFlags();
    int start = 0, end = 0;
    // The dialog may have been opened before the page became read-only (a step makes it so): the
    // control takes no replacement then.
    if (type == wxEVT_FIND_REPLACE && GetReadOnly())
        return;
    if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
        if (!find(text, flags, start, end))
            cantFind(text);
    } else if (type == wxEVT_FIND_REPLACE) {
        // A replacement past the bound of a script leaves the match, and the search, where they are.
        const auto replace = [&] { replaceSelection(*this, event.GetReplaceString(), flags); };
        if (selectionIsMatch(*this, text, flags) && !editAsOneAction(replace))
            return;
        if (!find(text, flags, start, end))
            cantFind(text);
    } else if (type == wxEVT_FIND_REPLACE_ALL) {
        if (!selectionIsMatch(*this, text, flags) && !find(text, flags, start, end)) {
            cantFind(text);
            return;
        }
        // Each replacement is an edit of its own: those that fit the bound of a script stay, and the
        // first that does not ends the command, as every later one grows the text alike. A read-only
        // page takes none, and the count says so.
        const auto replace = [&] { replaceSelection(*this, event.GetReplaceString(), flags); };
        int count = 0;
        while (!GetReadOnly() && editAsOneAction(replace)) {
            ++count;
            if (!find(text, flags, start, end))
                break;
        }
        wxMessageBox(wxString::Format(wxS("%d occurrence%s replaced"), count, count >= 2 ? wxS("s") : wxS("")),
                     wxS("Vanquil"), wxOK | wxICON_EXCLAMATION, this);
        focusOpenDialogs();
    } else if (type == wxEVT_FIND_CLOSE) {
        wxFindReplaceDialog* dialog = event.GetDialog();
        forget(dialog);
        dialog->Destroy();
    } else {
        wxLogError(wxS("Unknown find dialog event!"));
    }
}
