// The numbers of a long script's lines shown whole: in the page's margin and in the status bar.
#include "gui/script_documents_fixture.h"

#include <wx/statusbr.h>

namespace {

class ScriptLineNumbersTest : public ScriptDocumentsTest {
protected:
    VqScriptView* openScript(const std::string& bytes) { return open(writeFile("lines.vqs", bytes)); }
    static void pressKey(VqScriptView* view, int key)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        view->GetEventHandler()->ProcessEvent(down);
        runPendingEvents();
    }
};

// Regression: the line-number margin stayed 32 pixels wide and cut numbers of five digits and more, and
// the status bar's line field cut seven.
TEST_F(ScriptLineNumbersTest, TheMarginAndTheStatusBarShowTheLargestLineNumberWhole)
{
    editPrefs.lineNumbers = true;
    VqScriptView* small = openScript("var a = 1;\n");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetMarginWidth(1), 32);
    ASSERT_TRUE(frame->closeAll(true));

    // 999,999 lines; two more lines make the numbers seven digits long.
    VqScriptView* view = openScript(std::string(999998, '\n'));
    ASSERT_NE(view, nullptr);
    view->GotoPos(view->GetLength());
    const auto fits = [view] {
        const wxString largest = wxString::Format("%d", view->GetLineCount());
        return view->GetMarginWidth(1) > view->TextWidth(wxSTC_STYLE_LINENUMBER, largest);
    };
    EXPECT_TRUE(fits()) << view->GetMarginWidth(1);
    const int sixDigits = view->GetMarginWidth(1);
    pressKey(view, WXK_RETURN);
    pressKey(view, WXK_RETURN);
    EXPECT_EQ(view->GetLineCount(), 1000001);
    EXPECT_TRUE(fits()) << view->GetMarginWidth(1);
    EXPECT_GT(view->GetMarginWidth(1), sixDigits);
    // The status bar shows the caret's line whole too.
    view->ScrollToEnd();
    wxStatusBar* bar = frame->GetStatusBar();
    EXPECT_TRUE(yieldUntil([bar] { return bar->GetStatusText(2) == "Ln 1000001"; })) << bar->GetStatusText(2);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(2, field));
    EXPECT_GT(field.width, bar->GetTextExtent("Ln 1000001").x);
    saveScreenshot(frame, "script_line_numbers");
    editPrefs.lineNumbers = false;
    view->refreshPreferences();
    EXPECT_EQ(view->GetMarginWidth(1), 0);
}

} // namespace
