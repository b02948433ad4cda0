// Edits while no script runs: the engine's copy of a script only waits for the next run, which takes
// the page's text anyway, so an edit the copy cannot follow gives the page's text its place, with no
// question and no message.
#include "gui/kept_analysis.h"
#include "gui/run_fixture.h"
#include "ide/analysethread.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <fstream>
#include <functional>

namespace {

using Omrel::VQS::vqsSourceProvider;

const std::wstring script = L"var o = {};\no.self = o;\no.f = function() { return 1; };\ntrace(o.f());\n";

class ScriptEditsIdleTest : public RunTest {
protected:
    std::string engineText() const
    {
        return wxString(vqsSourceProvider.getFileContent(scriptPath("o.vqs").ToStdWstring(), false)).utf8_string();
    }
    // Drops the engine's copy of a script once the analysis a page asked for has ended: its stream
    // holds the copy, and it keeps the collection of the cycles analyses left from running.
    static bool dropEngineCopy(const std::wstring& name)
    {
        analyseThread.wait();
        return Omrel::VQS::vqsComplexValueManager.GC() && vqsSourceProvider.discardFileContent(name);
    }
};

// Regression: with nothing running, an edit the engine's copy could not follow asked whether to stop
// the execution, or said it could not continue, and a reload from disk said the running file had changed.
TEST_F(ScriptEditsIdleTest, AnEditTheEnginesCopyCannotFollowGivesItThePagesTextSilently)
{
    prefs.autoSaveOnRun = false;
    editPrefs.autoCheckSyntax = true;
    const KeptAnalysis analysis;
    const struct {
        const char* name;
        std::function<void(VqScriptView*)> edit;
    } cases[] = {
        // The function an analysis left in a cycle keeps a position in its text.
        {"a deletion of a function",
         [](VqScriptView* view) {
             view->SetSelection(view->PositionFromLine(2), view->GetLineEndPosition(2));
             sendMenuCommand(view, wxID_CLEAR);
         }},
        {"a key while the engine holds another text",
         [](VqScriptView* view) {
             const std::wstring name = VqMainView::getScriptName(view).ToStdWstring();
             ASSERT_TRUE(dropEngineCopy(name));
             vqsSourceProvider.overrideFileContent(name, L"var");
             view->GotoPos(view->GetLength());
             wxKeyEvent pressed(wxEVT_KEY_DOWN);
             pressed.m_keyCode = pressed.m_uniChar = ';';
             view->GetEventHandler()->ProcessEvent(pressed);
             wxKeyEvent typed(wxEVT_CHAR);
             typed.m_keyCode = typed.m_uniChar = ';';
             view->GetEventHandler()->ProcessEvent(typed);
         }},
        {"a reload of a file changed on disk",
         [this](VqScriptView* view) {
             std::ofstream(view->filePath.ToStdString()) << "var o = {};\ntrace(2);\n";
             frame->viewScript(view->filePath, 0, 0, true);
         }},
    };
    openProject({{"o.vqs", script}});
    for (const auto& c : cases) {
        std::ofstream(scriptPath("o.vqs").ToStdString()) << wxString(script).utf8_string();
        VqScriptView* view = frame->openScriptView(scriptPath("o.vqs"), true);
        ASSERT_NE(view, nullptr);
        view->analyse();
        ASSERT_TRUE(runEventsUntil([] { return !analyseThread.isBusy(); })) << c.name;
        runPendingEvents();
        BoxReply none(wxID_OK);
        c.edit(view);
        runPendingEvents();
        EXPECT_EQ(none.count, 0) << c.name << ": " << none.asked;
        EXPECT_EQ(engineText(), view->GetText().utf8_string()) << c.name;
        view->SetSavePoint();
        ASSERT_TRUE(frame->close(view, true));
        runPendingEvents();
        ASSERT_TRUE(dropEngineCopy(scriptPath("o.vqs").ToStdWstring()));
    }
}

} // namespace
