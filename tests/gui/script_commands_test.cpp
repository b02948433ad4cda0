// The editor page's commands: the keys it handles itself, the clipboard and undo commands with their
// enable rules, go to line, the ten bookmarks, the context menu and help on a word.
#include "script_analysis_fixture.h"
#include "support/trace_log.h"

#include <wx/menu.h>
#include <wx/numdlg.h>
#include <wx/spinctrl.h>
#include <wx/stockitem.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <set>

namespace {

class ScriptCommandsTest : public ScriptAnalysisTest {
protected:
    void SetUp() override
    {
        ScriptAnalysisTest::SetUp();
        // What reaches the frame's own table: nothing else takes these ids. Close is only recorded,
        // so the page the test goes on with stays.
        for (int id : {int(wxID_CLOSE), int(ID_EDIT_NEXT), int(ID_EDIT_PREV)})
            frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
                frameCommands.push_back(event.GetId());
                event.Skip(event.GetId() != wxID_CLOSE);
            }, id);
        view->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            keysReleased.push_back(event.GetKeyCode());
            event.Skip();
        });
    }

    // Presses a key with modifiers in the focused page and, once the page has seen it go up, lets the
    // events it queued run.
    void press(int key, int modifiers)
    {
        EXPECT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
        runPendingEvents();
        // The modifiers of the previous key may still be on their way up.
        // The key's code going up may be a symbol of its shifted level, not the key pressed.
        const size_t before = keysReleased.size();
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        EXPECT_TRUE(runEventsUntil([&] {
            wxTheApp->Yield(true);
            return std::any_of(keysReleased.begin() + static_cast<std::ptrdiff_t>(before), keysReleased.end(),
                               [](int released) {
                                   return released != WXK_SHIFT && released != WXK_CONTROL && released != WXK_ALT;
                               });
        })) << key;
        runPendingEvents();
    }

    // Sends a command or an update query to the page, as its menus do.
    void command(int id) { sendMenuCommand(view, id); }
    bool enabled(int id) { return menuCommandEnabled(view, id); }

    std::vector<int> frameCommands;
    std::vector<int> keysReleased;
    wxUIActionSimulator sim;
};

TEST_F(ScriptCommandsTest, CtrlKeysQueueTheirCommandsAndOtherKeysAreTyped)
{
    editPrefs.useTab = true;
    view->refreshPreferences();
    loadText("var a = 1;\nvar b = 2;\nvar c = 3;\nvar d = 4;\n");

    press(WXK_TAB, wxMOD_CONTROL);
    press(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
    press(WXK_F4, wxMOD_CONTROL);
    EXPECT_EQ(frameCommands, (std::vector<int>{ID_EDIT_NEXT, ID_EDIT_PREV, wxID_CLOSE}));
    EXPECT_EQ(view->GetLength(), 44) << "a command key typed into the text";

    // Ctrl+Shift+3 sets bookmark 3 on the caret's line; Ctrl+3 on another line goes back to it.
    view->GotoLine(1);
    press('3', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(view->bookmarkLine(3), 1);
    view->GotoLine(3);
    press('3', wxMOD_CONTROL);
    EXPECT_EQ(view->GetCurrentLine(), 1);
    // Ctrl+Shift+3 elsewhere moves it; on its line it goes.
    view->GotoLine(2);
    press('3', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(view->bookmarkLine(3), 2);
    EXPECT_EQ(markerLines(VqScriptView::mkBookmark0 + 3), std::vector<int>{2});
    press('3', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(view->bookmarkLine(3), -1);
    EXPECT_TRUE(markerLines(VqScriptView::mkBookmark0 + 3).empty());

    // Only the exact combinations: with Alt as well, nothing is queued or set.
    press(WXK_TAB, wxMOD_CONTROL | wxMOD_ALT);
    press('3', wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    EXPECT_EQ(frameCommands.size(), 3u);
    EXPECT_EQ(view->bookmarkLine(3), -1);

    // A plain Tab is typed; Shift+Tab reaches the control, which steps the caret back a tab stop.
    view->GotoPos(0);
    press(WXK_TAB, wxMOD_NONE);
    EXPECT_EQ(raw().substr(0, 2), "\tv");
    EXPECT_EQ(view->GetCurrentPos(), 1);
    press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(view->GetCurrentPos(), 0);
    EXPECT_EQ(frameCommands.size(), 3u);
}

// The list comes from the page's text, also when the engine holds none for it and the file on disk differs.
TEST_F(ScriptCommandsTest, CtrlSpaceAsksTheAnalysisForTheCompletionList)
{
    const wxString path = loadText("var alphabet = 1;\nvar alpine = 2;\nal");
    std::ofstream(path.ToStdString(), std::ios::trunc) << "var alder = 1;\nal";
    ASSERT_FALSE(Omrel::VQS::vqsSourceProvider.holdsFileContent(name().ToStdWstring()));
    view->GotoPos(view->GetLength());
    const TraceLog trace;
    press(WXK_SPACE, wxMOD_CONTROL);
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return view->AutoCompActive();
    }));
    EXPECT_TRUE(view->completionList.Contains("alphabet?1")) << view->completionList;
    EXPECT_TRUE(view->completionList.Contains("alpine?1")) << view->completionList;
    EXPECT_FALSE(view->completionList.Contains("alder")) << view->completionList;
    EXPECT_TRUE(trace.has("analyseThread.start - pressed Ctrl-Space"));
    EXPECT_EQ(raw().back(), 'l') << "the space was typed";
    saveScreenshot(frame, "script_commands_ctrl_space", false);
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !view->AutoCompActive();
    }));
}

// The test display's keymap carries "(" and ")" on the keypad as well, and the toolkit reports the
// chords Ctrl+Shift+9 and Ctrl+Shift+0 as those symbols (key codes 40 and 41): the digit comes from
// the key pressed.
TEST_F(ScriptCommandsTest, CtrlShiftSetsEveryBookmarkWhateverTheShiftedSymbol)
{
    loadText("var a = 1;\nvar b = 2;\nvar c = 3;\nvar d = 4;\n");
    std::vector<int> reported;
    view->Bind(wxEVT_KEY_DOWN, [&reported](wxKeyEvent& event) {
        reported.push_back(event.GetKeyCode());
        event.Skip();
    });
    for (int digit = 0; digit <= 9; ++digit) {
        view->GotoLine(digit % 4);
        press('0' + digit, wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_EQ(view->bookmarkLine(digit), digit % 4) << "Ctrl+Shift+" << digit;
        EXPECT_EQ(markerLines(VqScriptView::mkBookmark0 + digit), std::vector<int>{digit % 4}) << digit;
    }
    // The shifted symbols the toolkit named, so this keymap is the one that shows the fault.
    EXPECT_NE(std::find(reported.begin(), reported.end(), '('), reported.end());
    EXPECT_NE(std::find(reported.begin(), reported.end(), ')'), reported.end());
    // Going back takes the same keys without Shift.
    for (const int digit : {0, 9}) {
        view->GotoLine(3);
        press('0' + digit, wxMOD_CONTROL);
        EXPECT_EQ(view->GetCurrentLine(), digit % 4) << "Ctrl+" << digit;
    }
    EXPECT_EQ(view->GetLength(), 44) << "a bookmark key typed into the text";
    saveScreenshot(frame, "ScriptCommandsTest.CtrlShiftSetsEveryBookmarkWhateverTheShiftedSymbol");
}

TEST_F(ScriptCommandsTest, BookmarksToggleMoveShareLinesAndFollowTheirText)
{
    loadText("l0\nl1\nl2\nl3\nl4\nl5\n");
    const auto toggleOn = [&](int bookmark, int line) {
        view->GotoLine(line);
        command(ID_TOGGLE_BOOKMARK_FIRST + bookmark);
    };
    toggleOn(3, 1);
    toggleOn(5, 1);
    EXPECT_EQ(view->bookmarkLine(3), 1);
    EXPECT_EQ(view->bookmarkLine(5), 1);
    // Going to a bookmark two lines above moves the caret to its line's start.
    view->GotoPos(view->PositionFromLine(3) + 1);
    command(ID_GOTO_BOOKMARK_FIRST + 3);
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(1));
    // On its own line the caret stays where it is.
    view->GotoPos(view->PositionFromLine(1) + 1);
    command(ID_GOTO_BOOKMARK_FIRST + 3);
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(1) + 1);
    // An unset one goes nowhere.
    command(ID_GOTO_BOOKMARK_FIRST + 7);
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(1) + 1);
    // Removing one of two on a line keeps the other's marker.
    toggleOn(3, 1);
    EXPECT_EQ(view->bookmarkLine(3), -1);
    EXPECT_EQ(view->bookmarkHandles[3], 0);
    EXPECT_EQ(markerLines(VqScriptView::mkBookmark0 + 5), std::vector<int>{1});
    // A line inserted above carries the bookmark down with its text.
    view->GotoPos(0);
    view->AddText("new\n");
    runPendingEvents();
    EXPECT_EQ(view->bookmarkLine(5), 2);
    view->GotoLine(4);
    command(ID_GOTO_BOOKMARK_FIRST + 5);
    EXPECT_EQ(view->GetCurrentLine(), 2);
}

// The items of a menu: label with its mnemonic, id, help, whether it has an image, checked, enabled.
struct MenuEntry {
    std::string label;
    int id;
    std::string help;
    bool image;
    bool checked;
    bool enabled;
    bool operator==(const MenuEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuEntry& e)
{
    return out << "{" << e.label << ", " << e.id << ", " << e.help << ", " << e.image << ", " << e.checked << ", "
               << e.enabled << "}";
}

std::vector<MenuEntry> entries(wxMenu& menu)
{
    std::vector<MenuEntry> result;
    for (wxMenuItem* item : menu.GetMenuItems())
        result.push_back({item->GetItemLabel().ToStdString(wxConvUTF8), item->IsSeparator() ? 0 : item->GetId(),
                          item->GetHelp().ToStdString(wxConvUTF8), item->GetBitmap().IsOk(),
                          item->IsCheckable() && item->IsChecked(), item->IsEnabled()});
    return result;
}

TEST_F(ScriptCommandsTest, TheContextMenuShowsWhereEachBookmarkIs)
{
    loadText("l0\nl1\nl2\nl3\nl4\nl5\n");
    view->GotoLine(4);
    command(ID_TOGGLE_BOOKMARK_FIRST + 0);
    const std::unique_ptr<wxMenu> menu = view->buildContextMenu();
    const std::vector<MenuEntry> top = entries(*menu);
    ASSERT_EQ(top.size(), 15u);
    const std::vector<MenuEntry> expectedTop = {
        // The toolkit gives a standard command its standard help when the item has none.
        {"C&lose Page", wxID_CLOSE, wxGetStockHelpString(wxID_CLOSE).ToStdString(), false, false, true},
        {"", 0, "", false, false, true},
        {"Toggle &Breakpoint", ID_TOGGLE_BREAKPOINT, "", true, false, true},
        {"&Enable Breakpoint", ID_ENABLE_BREAKPOINT, "", false, false, true},
        {"D&isable Breakpoint", ID_DISABLE_BREAKPOINT, "", false, false, true},
        {"", 0, "", false, false, true},
        {"Toggle Book&mark", top[6].id, "", false, false, true},
        {"&Goto Bookmark", top[7].id, "", false, false, true},
        {"", 0, "", false, false, true},
        {"Cu&t", wxID_CUT, "Cut to Clipboard", true, false, true},
        {"&Copy", wxID_COPY, "Copy to Clipboard", true, false, true},
        {"&Paste", wxID_PASTE, "Paste from Clipboard", true, false, true},
        {"&Delete", wxID_CLEAR, "Delete", true, false, true},
        {"", 0, "", false, false, true},
        {"Select &All", wxID_SELECTALL, "", false, false, true},
    };
    EXPECT_EQ(top, expectedTop);

    const wxMenuItemList& items = menu->GetMenuItems();
    for (int submenu : {6, 7}) {
        wxMenu* bookmarks = items[submenu]->GetSubMenu();
        ASSERT_NE(bookmarks, nullptr);
        const int first = submenu == 6 ? ID_TOGGLE_BOOKMARK_FIRST : ID_GOTO_BOOKMARK_FIRST;
        std::vector<MenuEntry> expected = {{"Bookmark &0 - line 5", first, "", false, true, true}};
        for (int i = 1; i < 10; ++i)
            expected.push_back({"Bookmark &" + std::to_string(i), first + i, "", false, false, submenu == 6});
        EXPECT_EQ(entries(*bookmarks), expected) << submenu;
    }
}

TEST_F(ScriptCommandsTest, TheContextMenuPopsUpOverThePage)
{
    loadText("l0\nl1\nl2\nl3\nl4\nl5\n");
    view->GotoLine(4);
    command(ID_TOGGLE_BOOKMARK_FIRST + 0);
    view->SetSelection(0, 2);
    bool shown = false;
    // Runs inside the menu's own loop, once it is up.
    const auto look = [&] {
        shown = true;
        saveScreenshot(frame, "script_commands_context_menu", false);
        sim.Char(WXK_ESCAPE);
    };
    view->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        if (!shown)
            view->CallAfter(look);
        event.Skip();
    });
    // Never left open, whatever happens to the look.
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { sim.Char(WXK_ESCAPE); });
    deadline.StartOnce(20000);
    view->ShowContextMenu(view->PointFromPosition(view->PositionFromLine(1)));
    deadline.Stop();
    EXPECT_TRUE(shown);
}

TEST_F(ScriptCommandsTest, TheLinePromptAcceptsOneToTheLineCount)
{
    loadText("l0\nl1\nl2\nl3\nl4");
    view->GotoLine(2);
    struct Prompt {
        std::set<std::string> texts;
        wxString title;
        int min = 0, max = 0, value = 0;
    } seen;
    // Answers with a value typed into the dialog's spin box, or cancels (negative).
    const auto answer = [&](int value) {
        ModalAnswer<wxNumberEntryDialog> hook([&, value](wxNumberEntryDialog& dialog) {
            seen.title = dialog.GetTitle();
            std::vector<wxWindow*> windows = {&dialog};
            for (size_t i = 0; i < windows.size(); ++i) {
                for (wxWindow* child : windows[i]->GetChildren())
                    windows.push_back(child);
                if (auto* text = dynamic_cast<wxStaticText*>(windows[i]))
                    seen.texts.insert(text->GetLabel().ToStdString(wxConvUTF8));
                if (auto* spin = dynamic_cast<wxSpinCtrl*>(windows[i])) {
                    seen.min = spin->GetMin();
                    seen.max = spin->GetMax();
                    seen.value = spin->GetValue();
                    if (value >= 0)
                        spin->SetValue(value);
                }
            }
            if (value < 0) {
                dialog.EndModal(wxID_CANCEL);
            } else {
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(&dialog);
                dialog.GetEventHandler()->ProcessEvent(ok);
            }
        });
        command(ID_GOTO_LINE);
        EXPECT_EQ(hook.calls, 1);
    };

    answer(4);
    EXPECT_EQ(seen.title, "Go to");
    EXPECT_EQ(seen.texts, (std::set<std::string>{"Enter line number", "(1..5)"}));
    EXPECT_EQ(seen.min, 1);
    EXPECT_EQ(seen.max, 5);
    EXPECT_EQ(seen.value, 3) << "the caret's line, counted from 1";
    EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(3));

    const struct {
        int answer;
        int line;  // where the caret is afterwards, from line 2
    } cases[] = {
        {-1, 2},  // cancelled
        {1, 0},
        {5, 4},
        {0, 0},   // below the range: the box holds 1
        {99, 4},  // beyond it: the box holds the last line
    };
    for (const auto& c : cases) {
        view->GotoLine(2);
        answer(c.answer);
        EXPECT_EQ(view->GetCurrentLine(), c.line) << c.answer;
        EXPECT_EQ(view->GetCurrentPos(), view->PositionFromLine(c.line)) << c.answer;
    }
}

TEST_F(ScriptCommandsTest, EditCommandsFollowTheSelectionAndReadOnlyState)
{
    loadText("var a = 1;\n");
    view->SetSelection(0, 3);
    command(wxID_COPY);  // something to paste
    const struct {
        int id;
        bool writable;  // with a selection, nothing to undo
        bool readOnly;
    } cases[] = {
        {wxID_UNDO, false, false},  {wxID_REDO, false, false},   {wxID_CUT, true, false},
        {wxID_COPY, true, true},    {wxID_PASTE, true, false},   {wxID_CLEAR, true, false},
        {wxID_SELECTALL, true, true}, {ID_GOTO_LINE, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enabled(c.id), c.writable) << c.id;
    view->SetReadOnly(true);
    for (const auto& c : cases)
        EXPECT_EQ(enabled(c.id), c.readOnly) << c.id << " read-only";
    // The context menu takes the same states when it pops up.
    const std::unique_ptr<wxMenu> menu = view->buildContextMenu();
    menu->UpdateUI(view);
    for (const auto& c : cases) {
        if (wxMenuItem* item = menu->FindItem(c.id)) {
            EXPECT_EQ(item->IsEnabled(), c.readOnly) << c.id << " in the context menu";
        }
    }
    // What is disabled does nothing when it comes anyway.
    for (int id : {wxID_CUT, wxID_CLEAR, wxID_PASTE})
        command(id);
    EXPECT_EQ(raw(), "var a = 1;\n");
    // Without a selection copy and cut are off; clear still deletes the character after the caret.
    view->SetReadOnly(false);
    view->SetEmptySelection(4);
    EXPECT_FALSE(enabled(wxID_COPY));
    EXPECT_FALSE(enabled(wxID_CUT));
    command(wxID_CLEAR);
    EXPECT_EQ(raw(), "var  = 1;\n");
    EXPECT_TRUE(enabled(wxID_UNDO));
    command(wxID_UNDO);
    EXPECT_EQ(raw(), "var a = 1;\n");
    EXPECT_TRUE(enabled(wxID_REDO));
    command(wxID_SELECTALL);
    command(wxID_CUT);
    EXPECT_EQ(raw(), "");
    command(wxID_PASTE);
    EXPECT_EQ(raw(), "var a = 1;\n");
}

TEST_F(ScriptCommandsTest, EditCommandsReachTheFocusedPageThroughTheFrame)
{
    loadText("var a = 1;\n");
    view->SetSelection(0, 3);
    view->SetFocus();
    runPendingEvents();
    wxUpdateUIEvent update(wxID_COPY);
    ASSERT_TRUE(frame->ProcessWindowEvent(update));
    EXPECT_TRUE(update.GetEnabled());
    wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
    frame->ProcessWindowEvent(selectAll);
    EXPECT_EQ(view->GetSelectionEnd() - view->GetSelectionStart(), view->GetLength());
}

TEST_F(ScriptCommandsTest, HelpOnAWordTakesTheSelectionOrTheWordAtTheCaret)
{
    loadText("trace(count);  waitfor\n");
    const struct {
        int selectFrom, selectTo;  // bytes; an empty selection leaves the caret at selectTo
        const char* word;
    } cases[] = {
        {0, 5, "trace"},
        {0, 12, "trace(count)"},
        {8, 8, "count"},
        {6, 6, "count"},   // at the word's start
        {11, 11, "count"}, // at its end
        {13, 13, ""},      // between blanks
        {22, 22, "waitfor"},
    };
    for (const auto& c : cases) {
        view->SetSelection(c.selectFrom, c.selectTo);
        const TraceLog trace;
        command(wxID_HELP_CONTEXT);
        EXPECT_TRUE(trace.has(std::string("VqMainView::showHelp - ") + c.word)) << c.word;
    }
}

// Regression: the right button's press also popped up the control's own menu, whose grab then took the
// release, so the page's menu never showed.
TEST_F(ScriptCommandsTest, ARightClickPopsUpThePagesMenuAlone)
{
    loadText("l0\nl1\nl2\n");
    std::vector<std::string> opened;
    view->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        wxMenu* menu = event.GetMenu();
        if (menu && menu->GetMenuItemCount() > 0)
            opened.push_back(menu->FindItemByPosition(0)->GetItemLabel().ToStdString(wxConvUTF8));
        view->CallAfter([&] { sim.Char(WXK_ESCAPE); });
        event.Skip();
    });
    const wxPoint at = view->ClientToScreen(view->PointFromPosition(view->PositionFromLine(1)) + wxPoint(20, 4));
    sim.MouseMove(at);
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return wxGetMousePosition() == at;
    }));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !opened.empty();
    }));
    // A second menu would open within the same click's events.
    runEventsUntil([&] {
        wxTheApp->Yield(true);
        return !wxTheApp->Pending() && !wxTheApp->HasPendingEvents();
    });
    EXPECT_EQ(opened, std::vector<std::string>{"C&lose Page"});
}

} // namespace
