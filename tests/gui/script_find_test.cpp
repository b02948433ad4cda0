// Find and replace in the script editor: the shared dialogs and their search text, searching in
// both directions, replacing one match or all of them, the boxes that report the outcome, and the
// dialogs going with the page that opened them. The dialogs' buttons need a window manager: their
// events are sent to the page as the dialogs send them.
#include "ide/vqscriptviewfind.h"
#include "script_view_fixture.h"

#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

// Every message box, answered OK without being shown.
class BoxRecorder : public wxModalDialogHook {
public:
    BoxRecorder() { Register(); }
    ~BoxRecorder() override { Unregister(); }

    struct Box {
        wxString message;
        wxString caption;
        long style;
    };
    std::vector<Box> boxes;
    std::vector<wxString> messages() const
    {
        std::vector<wxString> out;
        for (const Box& box : boxes)
            out.push_back(box.message);
        return out;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back({box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle()});
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

class ScriptFindTest : public ScriptViewTest {
protected:
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        g_findData.SetFindString(wxEmptyString);
        g_findData.SetReplaceString(wxEmptyString);
        g_findData.SetFlags(wxFR_DOWN);
    }
    void TearDown() override
    {
        ScriptViewTest::TearDown();
        // The dialogs went with the page.
        EXPECT_EQ(g_dlgFind, nullptr);
        EXPECT_EQ(g_dlgReplace, nullptr);
    }

    // What a dialog sends when one of its buttons is pressed.
    void send(wxEventType type, const wxString& text, int flags = wxFR_DOWN, const wxString& replacement = "",
              wxFindReplaceDialog* dialog = nullptr)
    {
        wxFindDialogEvent event(type, dialog ? dialog->GetId() : wxID_ANY);
        event.SetEventObject(dialog);
        event.SetFindString(text);
        event.SetReplaceString(replacement);
        event.SetFlags(flags);
        view->GetEventHandler()->ProcessEvent(event);
    }
    void closeDialog(wxFindReplaceDialog* dialog)
    {
        send(wxEVT_FIND_CLOSE, g_findData.GetFindString(), g_findData.GetFlags(), "", dialog);
        runPendingEvents();
    }
    void setText(const std::string& utf8)
    {
        view->SetText(wxString::FromUTF8(utf8));
        runPendingEvents();
    }
    std::pair<int, int> selection() const { return {view->GetSelectionStart(), view->GetSelectionEnd()}; }
    // The Find (wxID_FIND) or Replace (wxID_REPLACE) command from the menus, and its enable state.
    void command(int id) { sendMenuCommand(view, id); }
    bool enabled(int id) { return menuCommandEnabled(view, id); }

    BoxRecorder boxes;
};

TEST_F(ScriptFindTest, FindTakesItsTextFromTheSelectionOrTheWordAtTheCaret)
{
    setText("alpha beta   gamma\n");
    const struct {
        int anchor, caret;
        bool atCursor;
        const char* expected;
    } cases[] = {
        {6, 10, false, "beta"},    // a selection, whatever the preference
        {10, 6, true, "beta"},     // selected backwards
        {15, 15, true, "gamma"},   // the word around the caret
        {15, 15, false, "before"}, // the preference off: the text stays
        {10, 10, true, "beta"},    // right after a word: that word
        {11, 11, true, "before"},  // between blanks: no word
    };
    for (const auto& c : cases) {
        editPrefs.findTextAtCursorPosition = c.atCursor;
        g_findData.SetFindString("before");
        view->SetSelection(c.anchor, c.caret);
        view->openFindDialog(false);
        ASSERT_NE(g_dlgFind, nullptr);
        EXPECT_EQ(g_findData.GetFindString(), c.expected) << c.anchor << "-" << c.caret;
        EXPECT_EQ(g_dlgFind->GetTitle(), "Find");
        closeDialog(g_dlgFind);
        EXPECT_EQ(g_dlgFind, nullptr);
    }
}

TEST_F(ScriptFindTest, ASecondFindBringsBackTheOpenDialogWithItsText)
{
    setText("alpha beta\n");
    view->SetSelection(0, 5);
    view->openFindDialog(false);
    wxFindReplaceDialog* const first = g_dlgFind;
    ASSERT_NE(first, nullptr);
    view->SetSelection(6, 10);
    view->openFindDialog(false);
    EXPECT_EQ(g_dlgFind, first);
    EXPECT_EQ(g_findData.GetFindString(), "alpha");
    EXPECT_TRUE(first->IsShown());
    saveScreenshot(first, "script_find_dialog");
}

TEST_F(ScriptFindTest, FindAndReplaceOpenTheirDialogsEnabledByTheOpenDialogsAndTheReadOnlyState)
{
    setText("alpha\n");
    const struct {
        bool find, replace, readOnly;
        bool findEnabled, replaceEnabled;
    } cases[] = {
        {false, false, false, true, true},
        {true, false, false, true, false},
        {false, true, false, false, true},
        {false, false, true, true, false},
        {false, true, true, false, false},
    };
    for (const auto& c : cases) {
        view->SetReadOnly(false);
        if (c.find)
            command(wxID_FIND);
        if (c.replace)
            command(wxID_REPLACE);
        EXPECT_EQ(g_dlgFind != nullptr, c.find);
        EXPECT_EQ(g_dlgReplace != nullptr, c.replace);
        view->SetReadOnly(c.readOnly);
        EXPECT_EQ(enabled(wxID_FIND), c.findEnabled) << c.find << c.replace << c.readOnly;
        EXPECT_EQ(enabled(wxID_REPLACE), c.replaceEnabled) << c.find << c.replace << c.readOnly;
        for (wxFindReplaceDialog* dialog : {g_dlgFind, g_dlgReplace})
            if (dialog)
                closeDialog(dialog);
    }
    view->SetReadOnly(false);
}

TEST_F(ScriptFindTest, FindNextSelectsEveryMatchOnceInEitherDirection)
{
    const struct {
        const char* text;
        int anchor, caret;
        const char* search;
        int flags;
        int start, end;
    } cases[] = {
        {"word word wordy", 0, 4, "word", wxFR_DOWN, 5, 9},                    // the neighbour is not skipped
        {"word word wordy", 5, 9, "word", 0, 0, 4},                            // up from the second
        {"word word wordy", 5, 9, "word", wxFR_DOWN, 10, 14},                  // inside a longer word
        {"word word wordy", 0, 0, "wordy", wxFR_DOWN | wxFR_WHOLEWORD, 10, 15},
        {"Word word", 0, 0, "word", wxFR_DOWN, 0, 4},                          // letter case ignored
        {"Word word", 0, 0, "word", wxFR_DOWN | wxFR_MATCHCASE, 5, 9},
        {"abc word", 2, 2, "word", 0, -1, -1},                                 // nothing above the caret
        // A match in other letters than the text's is stepped over too: up, the caret at its end
        // would find it again.
        {"Word Word", 5, 9, "word", 0, 0, 4},
    };
    for (const auto& c : cases) {
        setText(c.text);
        view->SetSelection(c.anchor, c.caret);
        int start = -1, end = -1;
        const bool found = view->find(c.search, c.flags, start, end);
        EXPECT_EQ(found, c.start >= 0) << c.text << " / " << c.search;
        if (!found)
            continue;
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end)) << c.text << " / " << c.search;
        EXPECT_EQ(selection(), std::make_pair(c.start, c.end));
        EXPECT_EQ(view->GetCurrentPos(), c.end);
    }
    // A whole-word search does not stop inside the longer word.
    setText("word word wordy");
    view->SetSelection(5, 9);
    send(wxEVT_FIND_NEXT, "word", wxFR_DOWN | wxFR_WHOLEWORD);
    EXPECT_EQ(boxes.messages(), std::vector<wxString>{"The 'word' was not found."});
    EXPECT_EQ(selection(), std::make_pair(5, 9));
}

TEST_F(ScriptFindTest, FindSelectsExactlyTheMatchedCharactersOfNonAsciiText)
{
    setText("a \xe2\x82\xac and \xc3\xa9\xe2\x82\xac\xc3\xa9 end");
    send(wxEVT_FIND, wxString::FromUTF8("\xc3\xa9\xe2\x82\xac"));
    EXPECT_EQ(view->GetSelectedText(), wxString::FromUTF8("\xc3\xa9\xe2\x82\xac"));
    EXPECT_EQ(selection(), std::make_pair(10, 15));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ScriptFindTest, ReplaceFindsFirstThenReplacesAndMovesOn)
{
    setText("cat cat cat");
    view->GotoPos(0);
    const struct {
        const char* text;
        std::pair<int, int> selected;
    } steps[] = {
        {"cat cat cat", {0, 3}},  // the selection did not match: only found
        {"dog cat cat", {4, 7}},
        {"dog dog cat", {8, 11}},
    };
    for (const auto& step : steps) {
        send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN, "dog");
        EXPECT_EQ(view->GetText(), step.text);
        EXPECT_EQ(selection(), step.selected) << step.text;
    }
    EXPECT_TRUE(boxes.boxes.empty());
    // The last one replaced, nothing follows.
    send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN, "dog");
    EXPECT_EQ(view->GetText(), "dog dog dog");
    EXPECT_EQ(boxes.messages(), std::vector<wxString>{"The 'cat' was not found."});
}

// Regression: with letter case ignored, a match in other letters than the search text never
// counted as the selected match, so Replace moved on to the next one without replacing it.
TEST_F(ScriptFindTest, ReplaceSkippedAMatchInOtherLettersThanTheSearchText)
{
    setText("Cat cat");
    view->GotoPos(0);
    send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN, "dog");
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN, "dog");
    EXPECT_EQ(view->GetText(), "dog cat");
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    // With letter case kept, it is no match.
    setText("Cat cat");
    view->SetSelection(0, 3);
    send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN | wxFR_MATCHCASE, "dog");
    EXPECT_EQ(view->GetText(), "Cat cat");
    EXPECT_EQ(selection(), std::make_pair(4, 7));
}

TEST_F(ScriptFindTest, ReplaceAllReportsHowManyItReplaced)
{
    const struct {
        const char* text;
        int caret;
        int flags;
        const char* replaced;
        const char* message;
    } cases[] = {
        {"a-a-a", 0, wxFR_DOWN, "b-b-b", "3 occurrences replaced"},
        {"a-a-a", 5, 0, "b-b-b", "3 occurrences replaced"},
        {"a-a-a", 2, wxFR_DOWN, "a-b-b", "2 occurrences replaced"},  // from the caret on
        {"x-a-x", 0, wxFR_DOWN, "x-b-x", "1 occurrence replaced"},
        {"x-y", 0, wxFR_DOWN, "x-y", "The 'a' was not found."},
    };
    for (const auto& c : cases) {
        setText(c.text);
        view->GotoPos(c.caret);
        boxes.boxes.clear();
        send(wxEVT_FIND_REPLACE_ALL, "a", c.flags, "b");
        EXPECT_EQ(view->GetText(), c.replaced) << c.text;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes.boxes[0].message, c.message);
        EXPECT_EQ(boxes.boxes[0].caption, "Vanquil");
        EXPECT_TRUE(boxes.boxes[0].style & wxICON_EXCLAMATION);
    }
}

// Regression: searching up, the search text was found again inside each replacement, for ever.
TEST_F(ScriptFindTest, ReplaceAllWithTheSearchTextInTheReplacementReplacesEachPlaceOnce)
{
    const struct {
        int flags;
        int caret;
        const char* search;
        const char* replacement;
        const char* replaced;
    } cases[] = {
        {wxFR_DOWN, 0, "a", "aa", "x aa aa aa y"},
        {0, 9, "a", "aa", "x aa aa aa y"},
        {0, 9, "a", "[a]", "x [a] [a] [a] y"},
        {0, 9, "A", "a", "x a a a y"},  // the replacement is itself a match
        {wxFR_DOWN, 0, "A", "a", "x a a a y"},
    };
    for (const auto& c : cases) {
        setText("x a a a y");
        view->GotoPos(c.caret);
        boxes.boxes.clear();
        send(wxEVT_FIND_REPLACE_ALL, c.search, c.flags, c.replacement);
        EXPECT_EQ(view->GetText(), c.replaced) << c.flags << " " << c.replacement;
        EXPECT_EQ(boxes.messages(), std::vector<wxString>{"3 occurrences replaced"});
    }
}

TEST_F(ScriptFindTest, NothingFoundShowsTheSearchTextInABoxCaptionedVanquil)
{
    setText("alpha\n");
    view->openFindDialog(false);
    send(wxEVT_FIND, "zebra 100%", wxFR_DOWN, "", g_dlgFind);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "The 'zebra 100%' was not found.");
    EXPECT_EQ(boxes.boxes[0].caption, "Vanquil");
    EXPECT_EQ(boxes.boxes[0].style & (wxOK | wxICON_EXCLAMATION), wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(selection(), std::make_pair(0, 0));
}

// Regression (Replace All): a page made read-only after its dialog opened (a step does so) replaced
// nothing and said nothing. It reports the replacements it made: none.
TEST_F(ScriptFindTest, AReadOnlyPageFindsButReplacesNothingAndReplaceAllSaysSo)
{
    setText("cat cat");
    view->openFindDialog(true);
    view->SetReadOnly(true);
    EXPECT_FALSE(enabled(wxID_REPLACE));
    view->SetSelection(0, 3);
    send(wxEVT_FIND_REPLACE, "cat", wxFR_DOWN, "dog", g_dlgReplace);
    EXPECT_TRUE(boxes.boxes.empty());
    send(wxEVT_FIND_REPLACE_ALL, "cat", wxFR_DOWN, "dog", g_dlgReplace);
    EXPECT_EQ(view->GetText(), "cat cat");
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(boxes.messages(), std::vector<wxString>{"0 occurrence replaced"});
    // Without a match at the selection it looks for one first, as on any page.
    view->GotoPos(7);
    send(wxEVT_FIND_REPLACE_ALL, "cat", wxFR_DOWN, "dog", g_dlgReplace);
    EXPECT_EQ(boxes.messages(), (std::vector<wxString>{"0 occurrence replaced", "The 'cat' was not found."}));
    send(wxEVT_FIND_NEXT, "cat", 0, "", g_dlgReplace);
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    view->SetReadOnly(false);
}

// What the dialog does with a pressed button's event: its own handlers first, then its parent's.
void press(wxFindReplaceDialog* dialog, wxEventType type, const wxString& text, const wxString& replacement = "")
{
    wxFindDialogEvent event(type, dialog->GetId());
    event.SetEventObject(dialog);
    event.SetFindString(text);
    event.SetReplaceString(replacement);
    event.SetFlags(wxFR_DOWN);
    if (!dialog->GetEventHandler()->ProcessEvent(event) && dialog->GetParent())
        dialog->GetParent()->GetEventHandler()->ProcessEvent(event);
}

bool aWindowIsTitled(const wxString& title)
{
    return std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                       [&](wxWindow* window) { return window->GetLabel() == title; });
}

TEST_F(ScriptFindTest, TheDialogsWorkOnThePageThatOpenedThemWhicheverIsCurrent)
{
    setText("one two one two");
    view->GotoPos(0);
    view->openFindDialog(true);
    auto* other = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
    frame->scriptNotebook->AddPage(other, "other.vqs", true);
    other->SetText("two two");
    other->GotoPos(0);
    other->SetFocus();
    runPendingEvents();
    press(g_dlgReplace, wxEVT_FIND_NEXT, "two");
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    press(g_dlgReplace, wxEVT_FIND_REPLACE_ALL, "two", "2");
    EXPECT_EQ(view->GetText(), "one 2 one 2");
    EXPECT_EQ(other->GetText(), "two two");
    press(g_dlgReplace, wxEVT_FIND_CLOSE, "two");
    EXPECT_EQ(g_dlgReplace, nullptr);
    runPendingEvents();
    EXPECT_FALSE(aWindowIsTitled("Find and replace"));
}

// Regression: the dialogs outlived the page that opened them, the shared pointers kept them, and
// the next Find showed a dialog working on no page.
TEST_F(ScriptFindTest, FindAfterClosingThePageThatOwnedTheDialogOpensANewOne)
{
    auto* other = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
    frame->scriptNotebook->AddPage(other, "other.vqs", true);
    other->SetText("other text");
    runPendingEvents();
    other->openFindDialog(false);
    other->openFindDialog(true);
    ASSERT_NE(g_dlgFind, nullptr);
    ASSERT_NE(g_dlgReplace, nullptr);
    frame->scriptNotebook->DeletePage(frame->scriptNotebook->GetPageIndex(other));
    runPendingEvents();
    EXPECT_EQ(g_dlgFind, nullptr);
    EXPECT_EQ(g_dlgReplace, nullptr);
    EXPECT_FALSE(aWindowIsTitled("Find"));
    EXPECT_FALSE(aWindowIsTitled("Find and replace"));

    setText("mine");
    view->GotoPos(0);
    view->openFindDialog(false);
    ASSERT_NE(g_dlgFind, nullptr);
    press(g_dlgFind, wxEVT_FIND_CLOSE, "mine");
    view->SetSelection(0, 4);
    view->openFindDialog(true);
    ASSERT_NE(g_dlgReplace, nullptr);
    EXPECT_EQ(g_dlgReplace->GetTitle(), "Find and replace");
    saveScreenshot(g_dlgReplace, "script_replace_dialog");
    press(g_dlgReplace, wxEVT_FIND_REPLACE_ALL, "mine", "ours");
    EXPECT_EQ(view->GetText(), "ours");
}

TEST_F(ScriptFindTest, AnUnknownFindEventIsLoggedAsAnError)
{
    class Capture : public wxLog {
    public:
        std::vector<wxString> errors;

    protected:
        void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
        {
            if (level == wxLOG_Error)
                errors.push_back(message);
        }
    };
    Capture capture;
    wxLog* const previous = wxLog::SetActiveTarget(&capture);
    setText("alpha");
    wxFindDialogEvent event(wxEVT_NULL, wxID_ANY);
    event.SetFindString("alpha");
    view->OnFindDialog(event);
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(capture.errors, std::vector<wxString>{"Unknown find dialog event!"});
    EXPECT_EQ(selection(), std::make_pair(0, 0));
}

} // namespace
