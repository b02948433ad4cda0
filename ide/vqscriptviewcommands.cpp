// The keys the editor handles itself, its clipboard and undo commands with their enable rules, going
// to a line, and help on the word at the caret.
#include "ide/analysethread.h"
#include "ide/keydigit.h"
#include "ide/vqmainview.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"

#include <wx/numdlg.h>

// Turns key presses and menu commands into work on the page or commands for the main window. Undo
// and clipboard commands test the same conditions when they run as when their menu items are
// enabled, so a stale enabled state does no harm. Keys and command ids not handled here are
// skipped, which passes them on.
DBG_UNIT_REGISTER()

namespace {

void queueToMainView(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    VqMainView::processEvent(event);
}

} // namespace

void VqScriptView::OnKeyDown(wxKeyEvent& event)
{
    // Exact matches: Ctrl+Alt+Tab or Ctrl+Shift+Space are the control's.
    const int modifiers = event.GetModifiers();
    const bool ctrl = modifiers == wxMOD_CONTROL;
    const bool ctrlShift = modifiers == (wxMOD_CONTROL | wxMOD_SHIFT);
    const int key = event.GetKeyCode();
    // Stays -1 without Ctrl or Ctrl+Shift, so plain digits are typed as text.
    const int digit = ctrl || ctrlShift ? keyDigit(event) : -1;
    if (key == WXK_TAB && (ctrl || ctrlShift)) {
        queueToMainView(ctrl ? ID_EDIT_NEXT : ID_EDIT_PREV);
    } else if (key == WXK_SPACE && ctrl) {
        requestCompletion();
    } else if (digit >= 0 && ctrl) {
        // Digit 3 sends the first id plus 3, and OnBmGoto subtracts the first id to get bookmark 3
        // back.
        queueToMainView(ID_GOTO_BOOKMARK_FIRST + digit);
    } else if (digit >= 0 && ctrlShift) {
        // Posted to this page's own handler, so the toggle runs after the key event has been dealt
        // with.
        wxCommandEvent toggle(wxEVT_MENU, ID_TOGGLE_BOOKMARK_FIRST + digit);
        GetEventHandler()->AddPendingEvent(toggle);
    } else if (key == WXK_F4 && ctrl) {
        queueToMainView(wxID_CLOSE);
    } else {
        event.Skip();
    }
}

void VqScriptView::requestCompletion()
{
    // Set before the busy test, so the request is noted whether a job is running or one is started
    // here.
    completionRequested = true;
    // A running job's result carries the list.
    if (analyseThread.isBusy())
        return;
    DBG_TRACE(L"analyseThread.start - pressed Ctrl-Space");
    startAnalysis();
}

void VqScriptView::OnEditCmd(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_UNDO:
        if (CanUndo())
            Undo();
        break;
    case wxID_REDO:
        if (CanRedo())
            Redo();
        break;
    case wxID_CUT:
        if (!GetReadOnly() && !GetSelectionEmpty())
            Cut();
        break;
    case wxID_COPY:
        if (!GetSelectionEmpty())
            Copy();
        break;
    case wxID_PASTE:
        if (CanPaste())
            Paste();
        break;
    case wxID_CLEAR:
        // No selection is needed, unlike for Cut: with none, Clear deletes the character after the
        // caret.
        if (!GetReadOnly())
            Clear();
        break;
    case wxID_SELECTALL:
        SelectAll();
        break;
    case wxID_FIND:
    case wxID_REPLACE:
        openFindDialog(event.GetId() == wxID_REPLACE);
        break;
    case ID_GOTO_LINE:
        goToLine();
        break;
    default:
        event.Skip();
    }
}

void VqScriptView::OnUpdateEditCmd(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case wxID_UNDO:
        event.Enable(CanUndo());
        break;
    case wxID_REDO:
        event.Enable(CanRedo());
        break;
    case wxID_CUT:
        event.Enable(!GetReadOnly() && !GetSelectionEmpty());
        break;
    case wxID_COPY:
        event.Enable(!GetSelectionEmpty());
        break;
    case wxID_PASTE:
        event.Enable(CanPaste());
        break;
    case wxID_CLEAR:
        event.Enable(!GetReadOnly());
        break;
    case wxID_FIND:
    case wxID_REPLACE:
        event.Enable(findCommandEnabled(event.GetId()));
        break;
    case wxID_SELECTALL:
    case ID_GOTO_LINE:
        event.Enable(true);
        break;
    default:
        event.Skip();
    }
}

void VqScriptView::goToLine()
{
    const int lines = GetLineCount();
    const long line = wxGetNumberFromUser(wxS("Enter line number"), wxString::Format(wxS("(1..%d)"), lines),
                                          wxS("Go to"), GetCurrentLine() + 1, 1, lines, this);
    if (line >= 1 && line <= lines)
        GotoLine(static_cast<int>(line) - 1);
}

wxString VqScriptView::wordAtCaret()
{
    // Both searches start at the caret: inside a word spanning 10 to 15, caret 12 gives the whole
    // word. Away from any word they meet, and the result is empty.
    const int caret = GetCurrentPos();
    return GetTextRange(WordStartPosition(caret, true), WordEndPosition(caret, true));
}

void VqScriptView::OnHelpContext(wxCommandEvent&)
{
    // A selection takes precedence over the word, so help can be asked for a phrase.
    VqMainView::showHelp(GetSelectionEmpty() ? wordAtCaret() : GetSelectedText());
}
