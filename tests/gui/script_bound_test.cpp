// A script page near the bound a script has (its text in UTF-8, as its file holds it): what would take it
// past is not inserted, an action refused in part is taken back whole, what fitted stays, and the status
// bar says so, with no question and no box.
#include "gui/large_text.h"
#include "gui/script_documents_fixture.h"
#include "vqs/vqsfilebytes.h"
#include "vqs/vqssourceprovider.h"

#include <wx/clipbrd.h>
#include <wx/fdrepdlg.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

namespace {

using Omrel::VQS::maxScriptFileBytes;
using Omrel::VQS::vqsSourceProvider;

const wxString notice = "Nothing was inserted: a script holds at most 16 MB of text as UTF-8.";

class ScriptBoundTest : public ScriptDocumentsTest {
protected:
    // A page over a script of these bytes, the caret at its end; the engine holds its text.
    VqScriptView* openScript(const std::string& bytes)
    {
        path = writeFile("big.vqs", bytes);
        VqScriptView* view = open(path);
        if (view)
            view->GotoPos(view->GetLength());
        return view;
    }
    // A script this many bytes short of the bound.
    VqScriptView* openWithRoom(size_t room) { return openScript(scriptOfBytes(maxScriptFileBytes - room)); }

    wxString statusText() const { return frame->GetStatusBar()->GetStatusText(0); }
    static std::string pageText(VqScriptView* view) { return std::string(view->GetTextRaw().data()); }
    std::string engineText() const
    {
        return wxString(vqsSourceProvider.getFileContent(path.ToStdWstring(), false)).utf8_string();
    }

    // A key as the toolkit hands it to the page: pressed, then the character it types.
    static void typeCharacter(VqScriptView* view, wchar_t character)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = character < 128 ? static_cast<int>(std::toupper(character)) : WXK_NONE;
        down.m_uniChar = character;
        view->GetEventHandler()->ProcessEvent(down);
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = character < 128 ? static_cast<int>(character) : WXK_NONE;
        typed.m_uniChar = character;
        view->GetEventHandler()->ProcessEvent(typed);
        runPendingEvents();
    }
    static void pressKey(VqScriptView* view, int key)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        view->GetEventHandler()->ProcessEvent(down);
        runPendingEvents();
    }
    // Edit > Paste, as the frame hands it to the page that has the focus.
    static void paste(VqScriptView* view, const wxString& text)
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        sendMenuCommand(view, wxID_PASTE);
        runPendingEvents();
    }

    wxString path;
};

// Regression: in a page of 16,777,149 bytes, "//" and 78 more characters typed froze the window for
// minutes, then asked the running script's question with nothing running, and No took back all 80
// characters, the 67 that fitted too.
TEST_F(ScriptBoundTest, KeysTypedPastTheBoundStopAtItKeepingWhatFittedWithoutAQuestion)
{
    const std::string before = scriptOfBytes(maxScriptFileBytes - 67);
    VqScriptView* view = openScript(before);
    ASSERT_NE(view, nullptr);
    DialogAnswers none;
    ASSERT_TRUE(giveKeyboardFocus(view));
    const std::string typed = "//" + std::string(78, 'x');
    wxUIActionSimulator().Text(typed.c_str());
    ASSERT_TRUE(yieldUntil([&] { return statusText() == notice; }));
    // Keys still on their way would be refused too.
    EXPECT_TRUE(yieldUntil([&] { return !wxTheApp->Pending() && !wxTheApp->HasPendingEvents(); }));
    runPendingEvents();
    EXPECT_TRUE(sameText(pageText(view), before + typed.substr(0, 67)));
    EXPECT_TRUE(sameText(engineText(), pageText(view)));
    saveScreenshot(frame, "script_bound_keys_past_the_bound");

    // Saved, the script opens again.
    sendMenuCommand(view, wxID_SAVE);
    runPendingEvents();
    EXPECT_EQ(std::filesystem::file_size(path.ToStdString()), maxScriptFileBytes);
    ASSERT_TRUE(frame->closeAll(true));
    EXPECT_NE(open(path), nullptr);
    EXPECT_TRUE(none.shown.empty());
}

// Each way a user puts text in: none that would take the page past the bound changes anything, also
// what the same key or paste would have removed first, and the page stays unmodified with nothing to
// undo.
TEST_F(ScriptBoundTest, AKeyOrAPasteThatWouldPassTheBoundChangesNothingAndSaysSo)
{
    const wxString pasted(110, 'p');
    const struct {
        const char* name;
        int selectedBytes;  // before the caret at the end
        std::function<void(VqScriptView*)> act;
    } cases[] = {
        {"a three-byte character typed", 0, [](VqScriptView* view) { typeCharacter(view, L'\u20ac'); }},
        {"a three-byte character typed over a blank", 1, [](VqScriptView* view) { typeCharacter(view, L'\u20ac'); }},
        {"a paste", 0, [&](VqScriptView* view) { paste(view, pasted); }},
        {"a paste over ten blanks", 10, [&](VqScriptView* view) { paste(view, pasted); }},
        {"a Tab that indents three lines",
         0,
         [](VqScriptView* view) {
             view->SetSelection(view->PositionFromLine(1), view->PositionFromLine(4));
             pressKey(view, WXK_TAB);
         }},
    };
    // Tab indents by one byte a line: the first line fits, the second does not.
    editPrefs.useTab = true;
    editPrefs.tabSize = 4;
    for (const auto& c : cases) {
        VqScriptView* view = openWithRoom(1);
        ASSERT_NE(view, nullptr);
        const std::string before = pageText(view);
        DialogAnswers none;
        view->SetSelection(view->GetLength() - c.selectedBytes, view->GetLength());
        frame->SetStatusText("", 0);
        c.act(view);
        EXPECT_TRUE(sameText(pageText(view), before)) << c.name;
        EXPECT_FALSE(view->GetModify()) << c.name;
        EXPECT_FALSE(view->CanUndo()) << c.name;
        EXPECT_TRUE(sameText(engineText(), before)) << c.name;
        EXPECT_EQ(statusText(), notice) << c.name;
        EXPECT_TRUE(none.shown.empty()) << c.name;
        ASSERT_TRUE(frame->closeAll(true));
    }
}

// A held key repeats: every repeat is refused as the first was, and the notice stays the one notice,
// with no box to dismiss; the next edit that fits takes it away.
TEST_F(ScriptBoundTest, AKeyHeldAtTheBoundLeavesOneNoticeUntilAnEditFits)
{
    VqScriptView* view = openWithRoom(0);
    ASSERT_NE(view, nullptr);
    const std::string before = pageText(view);
    DialogAnswers none;
    for (int repeat = 0; repeat < 30; ++repeat)
        typeCharacter(view, 'x');
    EXPECT_TRUE(sameText(pageText(view), before));
    EXPECT_EQ(statusText(), notice);
    saveScreenshot(frame, "script_bound_notice");
    pressKey(view, WXK_BACK);
    EXPECT_TRUE(sameText(pageText(view), before.substr(0, before.size() - 1)));
    EXPECT_EQ(statusText(), "");
    typeCharacter(view, 'x');
    EXPECT_TRUE(sameText(pageText(view), before.substr(0, before.size() - 1) + "x"));
    EXPECT_EQ(statusText(), "");
    EXPECT_TRUE(sameText(engineText(), pageText(view)));
    EXPECT_TRUE(none.shown.empty());
}

// Each replacement is an edit of its own: those that fit stay, and Replace All stops at the first that
// does not, which leaves its match as it was.
TEST_F(ScriptBoundTest, ReplaceAllKeepsTheReplacementsThatFitAndStopsAtTheBound)
{
    const std::string tail = "\nq\nq\nq\nq\nq";
    VqScriptView* view = openScript(scriptOfBytes(maxScriptFileBytes - 2 - tail.size()) + tail);
    ASSERT_NE(view, nullptr);
    const std::string before = pageText(view);
    view->GotoPos(view->GetLength() - static_cast<int>(tail.size()));
    DialogAnswers answers(std::deque<DialogAnswers::Answer>{{wxID_OK}});
    wxFindDialogEvent event(wxEVT_FIND_REPLACE_ALL, wxID_ANY);
    event.SetFindString("q");
    event.SetReplaceString("qq");
    event.SetFlags(wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD);
    view->GetEventHandler()->ProcessEvent(event);
    runPendingEvents();
    EXPECT_TRUE(sameText(pageText(view), before.substr(0, before.size() - tail.size()) + "\nqq\nqq\nq\nq\nq"));
    EXPECT_EQ(answers.shown, std::vector<wxString>{"2 occurrences replaced"});
    EXPECT_EQ(statusText(), notice);
    EXPECT_TRUE(sameText(engineText(), pageText(view)));
}

// A completion chosen from the list replaces the word typed so far: past the bound, the word stays.
TEST_F(ScriptBoundTest, ACompletionThatWouldPassTheBoundLeavesTheWordTyped)
{
    VqScriptView* view = openScript(scriptOfBytes(maxScriptFileBytes - 4) + "\nal");
    ASSERT_NE(view, nullptr);
    const std::string before = pageText(view);
    view->AutoCompShow(2, "alphabet");
    ASSERT_TRUE(view->AutoCompActive());
    view->AutoCompComplete();
    runPendingEvents();
    EXPECT_TRUE(sameText(pageText(view), before));
    EXPECT_FALSE(view->GetModify());
    EXPECT_EQ(statusText(), notice);
}

// Recorded text that a page cannot take goes into a new page, as it does for a read-only page.
TEST_F(ScriptBoundTest, RecordedTextThePageCannotTakeGoesIntoANewPage)
{
    VqScriptView* view = openWithRoom(8);
    ASSERT_NE(view, nullptr);
    const std::string before = pageText(view);
    VqMainView::onRecord(L"trace('recorded');");
    runPendingEvents();
    EXPECT_TRUE(sameText(pageText(view), before));
    ASSERT_EQ(pageCount(), 2u);
    auto* added = dynamic_cast<VqScriptView*>(frame->scriptNotebook->GetPage(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(pageText(added), "trace('recorded');\r\n");
    ASSERT_FALSE(frame->userMessages.empty());
    EXPECT_EQ(frame->userMessages.back()->text,
              "'" + path + "' would hold more than 16 MB of text as UTF-8: the recorded text goes into a new page.");
}

// Every event of a page is an action of the user's that ends after the page handled it: the page's
// own Close Page ends the page first.
TEST_F(ScriptBoundTest, ClosePageFromThePagesOwnMenuEndsThePageAndItsAction)
{
    VqScriptView* view = open(writeFile("small.vqs", "var a = 1;\n"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(giveKeyboardFocus(view));
    // As the page's context menu sends it.
    sendMenuCommand(view, wxID_CLOSE);
    EXPECT_EQ(pageCount(), 0u);
}

} // namespace
