#pragma once
// A script editor page with the background analysis running, its text released from the engine
// when the page goes.
#include "ide/analysethread.h"
#include "script_view_fixture.h"
#include "vqs/vqssourceprovider.h"

class ScriptAnalysisTest : public ScriptViewTest {
protected:
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        editPrefs.autoCheckSyntax = true;
        analyseThread.init();
    }
    void TearDown() override
    {
        analyseThread.shutdown();
        const std::wstring script = name().ToStdWstring();  // the page goes with the frame
        ScriptViewTest::TearDown();
        Omrel::VQS::vqsSourceProvider.discardFileContent(script);
    }

    // Asks for an analysis and waits until the page has a syntax-error marker.
    bool analysedWithMarks()
    {
        view->analyse();
        return runEventsUntil([&] { return !markerLines(VqScriptView::mkSyntaxError).empty(); });
    }
    bool indicatorAt(int bytePosition) { return view->IndicatorAllOnFor(bytePosition) & 1; }
};
