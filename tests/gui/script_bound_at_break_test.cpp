// A page at the bound of a script while its run stands at a break: an action the bound refuses is taken
// back before the engine hears of any of it, so that nothing of it can cut into what the script reads.
#include "gui/large_text.h"
#include "gui/script_edits_fixture.h"
#include "vqs/vqsfilebytes.h"

#include <wx/clipbrd.h>

namespace {

using Omrel::VQS::maxScriptFileBytes;

TEST_F(ScriptEditsTest, APasteOverTheBreaksStatementPastTheBoundChangesNothingAndAsksNothing)
{
    // Breaks on its second line; comment lines fill it up to a byte short of the bound.
    std::string text = "var a = 1;\ntrace('a ' + a);\n";
    const std::string comment = "// " + std::string(60, '-') + "\n";
    while (text.size() + comment.size() <= maxScriptFileBytes - 1)
        text += comment;
    text.append(maxScriptFileBytes - 1 - text.size(), ' ');
    openProject({{"big.vqs", wxString::FromUTF8(text).ToStdWstring()}});
    const wxString path = scriptPath("big.vqs");
    VqScriptView* view = addEditor(path);
    frame->breakpointManager.addBp(path, 1);
    runner->debugMode = true;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString(110, 'p')));
    wxTheClipboard->Close();
    BoxReply none(wxID_NO);
    EXPECT_TRUE(runProject([&] {
        ASSERT_TRUE(breakWithPage(view));
        // The script has read the statement's first word: taken away alone, the engine would refuse it.
        const int statement = view->PositionFromLine(1);
        view->SetSelection(statement + 1, statement + 6);
        sendMenuCommand(view, wxID_PASTE);
        runPendingEvents();
        EXPECT_TRUE(sameText(utf8(view->GetText()), text));
        EXPECT_TRUE(sameText(engineText(path).value_or(""), text));
        EXPECT_EQ(runner->getState(), VqRunnerBase::stBreak);
        runner->run();
    }));
    EXPECT_EQ(none.count, 0) << none.asked;
    EXPECT_EQ(traces(), std::vector<wxString>{"a 1"});
}

} // namespace
