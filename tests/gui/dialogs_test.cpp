// The Defines dialog, the question box and the About box, answered from inside their modal loops.
#include "ide/vqdefinesdlg.h"
#include "ide/vqmiscdlg.h"
#include "ide/vqresource.h"
#include "support/gui_environment.h"
#include "support/pointer.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/stattext.h>

#include <functional>
#include <vector>

namespace {

// Two rows in a fixed order: row 0 is host and row 1 is user, so a row added in a test lands at
// index 2. The list is built anew on each call, so edits made through one dialog cannot leak into
// the next case.
VqPredefines someVars()
{
    VqPredefines vars;
    vars.push_back(VqPredefineVariable{L"host", L"localhost"});
    vars.push_back(VqPredefineVariable{L"user", L"tester"});
    return vars;
}

// Joins each pair into one string, so that a whole list compares with a single EXPECT_EQ and
// prints readably on failure. An empty value leaves a trailing equals sign, as in "v4=".
std::vector<std::wstring> namesOf(const VqPredefines& vars)
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < vars.size(); ++i)
        names.push_back(vars[i].name + L"=" + vars[i].value);
    return names;
}

// Hands a button event straight to the button's handler, from where it propagates up to the
// dialog. It needs no pointer or focus and has been handled when it returns. A missing button
// fails the assertion, but that leaves just this helper: the calling lambda goes on.
void click(wxDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Works like click, but for keys: the event goes straight to the target's handler and types
// nothing into a native control. The caller has to pick the type its target listens for:
// wxEVT_CHAR_HOOK for a dialog's Escape, wxEVT_KEY_DOWN for the grid's Return.
void pressKey(wxWindow& target, wxEventType type, int key)
{
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.SetEventObject(&target);
    target.GetEventHandler()->ProcessEvent(event);
}

// Looks at direct children, not deeper ones. GetLabelText strips mnemonic marks, so a label stored
// as "R&&D" comes back as "R&D".
std::vector<wxString> allStaticTexts(wxWindow* window)
{
    std::vector<wxString> texts;
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text->GetLabelText());
    return texts;
}

} // namespace

// Each case gets a fresh list and dialog, changes the grid from inside the modal loop and ends the
// dialog its own way. The result is what execute returns. The list is checked in both outcomes,
// because a cancelled dialog must leave the caller's list as it was.
TEST(DefinesDialog, EndingsAndEdits)
{
    struct Case {
        const char* name;
        std::function<void(VqDefinesDlg&)> answer;
        bool result;
        std::vector<std::wstring> vars;
    };
    const std::vector<std::wstring> before = {L"host=localhost", L"user=tester"};
    const Case cases[] = {
        {"OK unchanged", [](VqDefinesDlg& d) { click(d, wxID_OK); }, true, before},
        {"Cancel after edits",
         [](VqDefinesDlg& d) {
             d.grid->SetCellValue(0, 1, "changed");
             // The single argument of DeleteRows is the position, with a count of one by default,
             // so this removes the user row. For AppendRows the single argument is the count.
             d.grid->DeleteRows(1);
             click(d, wxID_CANCEL);
         },
         false, before},
        {"close box after edits",
         [](VqDefinesDlg& d) {
             d.grid->SetCellValue(0, 0, "other");
             d.Close();
         },
         false, before},
        {"Escape after edits",
         [](VqDefinesDlg& d) {
             d.grid->SetCellValue(0, 0, "other");
             pressKey(d, wxEVT_CHAR_HOOK, WXK_ESCAPE);
         },
         false, before},
        {"empty name dropped",
         [](VqDefinesDlg& d) {
             click(d, VqDefinesDlg::ID_ADD);
             // Add has opened a cell editor in the new row 2. It is closed first, so that the
             // value set next does not compete with an open edit.
             d.grid->DisableCellEditControl();
             d.grid->SetCellValue(2, 1, "value without a name");
             click(d, wxID_OK);
         },
         true, before},
        {"names kept as typed",
         [](VqDefinesDlg& d) {
             d.grid->AppendRows(1);
             // The spaces are part of the name: it is neither trimmed nor taken for a duplicate of
             // host, so three rows come back.
             d.grid->SetCellValue(2, 0, " host ");
             d.grid->SetCellValue(2, 1, "x");
             click(d, wxID_OK);
         },
         true, {L"host=localhost", L"user=tester", L" host =x"}},
        {"Return without an open editor is OK",
         [](VqDefinesDlg& d) {
             d.grid->SetCellValue(1, 1, "admin");
             // No click follows: the Return key alone has to end the dialog with true and the
             // edited value.
             pressKey(*d.grid, wxEVT_KEY_DOWN, WXK_RETURN);
         },
         true, {L"host=localhost", L"user=admin"}},
        {"overlapping blocks removed once",
         [](VqDefinesDlg& d) {
             d.grid->AppendRows(3);
             for (int r = 2; r < 5; ++r)
                 d.grid->SetCellValue(r, 0, wxString::Format("v%d", r));
             // The rows are now host, user, v2, v3 and v4. The first block covers rows 0 to 2 and
             // the second, added to it, rows 1 to 3, so rows 1 and 2 are selected twice. Together
             // they cover rows 0 to 3, and v4 must survive. Removing the shared rows once per
             // block would take it too.
             d.grid->SelectBlock(0, 0, 2, 1);
             d.grid->SelectBlock(1, 0, 3, 1, true);
             click(d, VqDefinesDlg::ID_REMOVE);
             click(d, wxID_OK);
         },
         true, {L"v4="}},
        {"Remove without a selection takes the cursor row",
         [](VqDefinesDlg& d) {
             d.grid->ClearSelection();
             d.grid->SetGridCursor(0, 1);
             // Cleared again after the cursor has moved, so that Remove has just the cursor row 0
             // to go by.
             d.grid->ClearSelection();
             click(d, VqDefinesDlg::ID_REMOVE);
             click(d, wxID_OK);
         },
         true, {L"user=tester"}},
    };
    for (const Case& c : cases) {
        VqPredefines vars = someVars();
        // Has to exist before execute is called, since execute does not return until something
        // inside its modal loop ends the dialog.
        ModalAnswer<VqDefinesDlg> answer(c.answer);
        VqDefinesDlg dialog(nullptr);
        EXPECT_EQ(dialog.execute(vars), c.result) << c.name;
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_EQ(namesOf(vars), c.vars) << c.name;
    }
}

// OK pressed while a cell is being edited: the cell editor is committed before the rows are read,
// even where nothing takes the focus from it first.
TEST(DefinesDialog, OkWhileACellIsEditedKeepsTheTypedText)
{
    VqPredefines vars = someVars();
    VqPredefines readWhileEditing;
    ModalAnswer<VqDefinesDlg> answer([&readWhileEditing](VqDefinesDlg& d) {
        d.grid->SetGridCursor(1, 1);
        d.grid->EnableCellEditControl();
        ASSERT_TRUE(d.grid->IsCellEditControlShown());
        wxGridCellEditor* editor = d.grid->GetCellEditor(1, 1);
        // ChangeValue alters the control's text without sending a text event. The grid's own cell
        // still holds "tester" until the editor is committed.
        static_cast<wxTextCtrl*>(editor->GetControl())->ChangeValue("typed");
        // GetCellEditor hands out an extra reference, which the caller has to release. The grid
        // keeps its own, so the open editor lives on.
        editor->DecRef();
        // Read before OK is clicked, to show that rows() itself picks up the open edit and does
        // not depend on the button.
        readWhileEditing = d.rows();
        click(d, wxID_OK);
    });
    VqDefinesDlg dialog(nullptr);
    EXPECT_TRUE(dialog.execute(vars));
    const std::vector<std::wstring> expected = {L"host=localhost", L"user=typed"};
    EXPECT_EQ(namesOf(readWhileEditing), expected);
    EXPECT_EQ(namesOf(vars), expected);
}

// The counterpart of the Return case in the table above: the same key event reaches the grid, but
// with an editor open it must not end the dialog.
TEST(DefinesDialog, ReturnWhileEditingStaysInTheGrid)
{
    VqPredefines vars = someVars();
    bool stayedOpen = false;
    ModalAnswer<VqDefinesDlg> answer([&stayedOpen](VqDefinesDlg& d) {
        d.grid->SetGridCursor(0, 0);
        d.grid->EnableCellEditControl();
        pressKey(*d.grid, wxEVT_KEY_DOWN, WXK_RETURN);
        // Recorded before Cancel, which ends the modal state in any case.
        stayedOpen = d.IsModal();
        click(d, wxID_CANCEL);
    });
    VqDefinesDlg dialog(nullptr);
    EXPECT_FALSE(dialog.execute(vars));
    EXPECT_TRUE(stayedOpen);
}

// Escape typed into an open cell editor, through the toolkit's whole key path: only that cell's
// edit ends, and the dialog goes on with every change made before it.
TEST(DefinesDialog, EscapeWhileEditingEndsOnlyTheCellEdit)
{
    VqPredefines vars = someVars();
    bool stayedOpen = false;
    // Both flags start at their failing values, so a lambda left early by an assertion cannot pass
    // for a success.
    bool editorOpen = true;
    ModalAnswer<VqDefinesDlg> answer([&](VqDefinesDlg& d) {
        d.grid->SetCellValue(1, 1, "admin");
        click(d, VqDefinesDlg::ID_ADD);
        ASSERT_TRUE(d.grid->IsCellEditControlShown());
        wxGridCellEditor* cellEditor = d.grid->GetCellEditor(2, 0);
        wxWindow* editor = cellEditor->GetControl();
        cellEditor->DecRef();
        // The keys go to the window under the pointer, wherever an earlier test left it.
        PointerMoves pointer;
        // A few pixels inward, so that the pointer is inside the editor and not on its edge.
        pointer.moveTo(editor->GetScreenRect().GetPosition() + wxPoint(4, 4));
        editor->SetFocus();
        ASSERT_TRUE(runEventsUntil([editor] {
            wxTheApp->Yield(true);
            return wxWindow::FindFocus() == editor;
        })) << "no keyboard focus";
        // The simulator sends real input to whatever has the focus, which is why the focus was
        // awaited first.
        wxUIActionSimulator sim;
        sim.Text("extra");
        // The text has to arrive before Escape is sent, or the key might end an edit that is still
        // empty.
        EXPECT_TRUE(runEventsUntil([editor] {
            wxTheApp->Yield(true);
            return static_cast<wxTextCtrl*>(editor)->GetValue() == "extra";
        }));
        sim.Char(WXK_ESCAPE);
        // Either outcome ends the wait, so a dialog wrongly closed by Escape is reported at once
        // and not after a timeout.
        EXPECT_TRUE(runEventsUntil([&d] {
            wxTheApp->Yield(true);
            return !d.IsModal() || !d.grid->IsCellEditControlEnabled();
        }));
        stayedOpen = d.IsModal();
        editorOpen = d.grid->IsCellEditControlEnabled();
        // OK is clicked just while the dialog is still modal, since a dialog that has already
        // ended must not be ended twice.
        if (stayedOpen) {
            saveScreenshot(&d, "DefinesDialog.EscapeWhileEditingEndsOnlyTheCellEdit");
            click(d, wxID_OK);
        }
    });
    VqDefinesDlg dialog(nullptr);
    const bool ok = dialog.execute(vars);
    EXPECT_TRUE(stayedOpen) << "Escape ended the dialog";
    EXPECT_FALSE(editorOpen);
    EXPECT_TRUE(ok);
    // The new row's edit was abandoned, so it has no name and goes; the earlier change stays.
    EXPECT_EQ(namesOf(vars), (std::vector<std::wstring>{L"host=localhost", L"user=admin"}));
}

TEST(DefinesDialog, EditAndRemoveNeedARow)
{
    VqDefinesDlg dialog(nullptr);
    dialog.Show();
    // Runs the update handlers now. Otherwise the buttons' states would wait for idle time, which
    // this test never reaches. The dialog is shown without a modal loop for the same checks before
    // and after filling.
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog.FindWindow(VqDefinesDlg::ID_ADD)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(VqDefinesDlg::ID_EDIT)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(VqDefinesDlg::ID_REMOVE)->IsEnabled());
    dialog.fill(someVars());
    dialog.grid->SetGridCursor(0, 0);
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog.FindWindow(VqDefinesDlg::ID_EDIT)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(VqDefinesDlg::ID_REMOVE)->IsEnabled());
    saveScreenshot(&dialog, "DefinesDialog.EditAndRemoveNeedARow");
}

// Button ids start at 1001, so index 15 has id 1016 and 1017 must not exist, although 20 captions
// were passed. Pressing 1004 therefore answers 3.
TEST(QuestionBox, SixteenButtonsAtMostEachAnsweringItsIndex)
{
    wxArrayString captions;
    for (int i = 0; i < 20; ++i)
        captions.Add(wxString::Format("Answer %d", i));
    {
        VqModalDlg dialog(nullptr, nullptr, "Pick one", captions, 0, 1);
        dialog.Show();
        int buttons = 0;
        for (wxWindow* child : dialog.GetChildren())
            buttons += dynamic_cast<wxButton*>(child) != nullptr;
        EXPECT_EQ(buttons, 16);
        EXPECT_EQ(dialog.FindWindow(1016)->GetLabel(), "Answer 15");
        EXPECT_EQ(dialog.FindWindow(1017), nullptr);
        saveScreenshot(&dialog, "QuestionBox.SixteenButtonsAtMostEachAnsweringItsIndex");
    }
    ModalAnswer<VqModalDlg> fourth([](VqModalDlg& d) { click(d, 1004); });
    EXPECT_EQ(showModalDlg("Pick one", captions, 0, 1), 3);
}

// The last argument is the index that Escape answers: 2, the third caption, "&No".
TEST(QuestionBox, EscapePressesTheEscapeButton)
{
    wxArrayString captions;
    for (const char* caption : {"&Yes", "Yes &All", "&No", "N&o All"})
        captions.Add(caption);
    ModalAnswer<VqModalDlg> escape([](VqModalDlg& d) { pressKey(d, wxEVT_CHAR_HOOK, WXK_ESCAPE); });
    EXPECT_EQ(showModalDlg("Reload?", captions, 0, 2), 2);
}

// A file name with "&" is shown as it is, not as a mnemonic; without an icon the text stands alone.
TEST(QuestionBox, MessageIsPlainTextWithoutAnIcon)
{
    wxArrayString captions;
    captions.Add("&Yes");
    VqModalDlg dialog(nullptr, nullptr, "File 'R&D.vqs' changed", captions, 0, 0);
    EXPECT_EQ(allStaticTexts(&dialog), std::vector<wxString>{"File 'R&D.vqs' changed"});
    int bitmaps = 0;
    for (wxWindow* child : dialog.GetChildren())
        bitmaps += dynamic_cast<wxStaticBitmap*>(child) != nullptr;
    EXPECT_EQ(bitmaps, 0);
}

TEST(AboutBox, ShowsProductBuildAndLink)
{
    // The resource object is shared by the whole test program, so it is set up here just when no
    // earlier test has done so.
    if (!vqResource.isInited())
        vqResource.init(vqPngImages, vqPngImageCount);
    VqaAboutDlg dialog(nullptr);
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "About Halvorn Vanquil");
    EXPECT_EQ(allStaticTexts(&dialog), (std::vector<wxString>{"Halvorn Vanquil 3.7.0", "Build 3582"}));
    wxGenericHyperlinkCtrl* link = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* l = dynamic_cast<wxGenericHyperlinkCtrl*>(child))
            link = l;
    // Stops here when no link was found, because the next check dereferences it.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetNormalColour(), *wxBLUE);
    saveScreenshot(&dialog, "AboutBox.ShowsProductBuildAndLink");
}
