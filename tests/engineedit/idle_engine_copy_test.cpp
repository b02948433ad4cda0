// Edits made while nothing runs that the engine's copy of the script cannot follow, while the background
// analysis runs: the copy gives way to the page's text, and the collection that frees what analyses left
// runs beside no interpreter. Also run under the thread sanitizer.

#include "analyse/analyse_fixture.h"
#include "ide/engineedit.h"

namespace {

using Omrel::VQS::vqsSourceProvider;

// An object that refers to itself and holds a function: what its analysis leaves is a cycle whose
// function keeps a position in the text, so that the copy goes only after a collection. The statements
// after it keep an analysis running while the edit comes.
std::wstring pageText(int edit)
{
    std::wstring text = L"var o = {};\no.self = o;\no.f = function() { return 1; };\n";
    for (int i = 0; i < 2000; ++i)
        text += L"var v" + std::to_wstring(i % 97) + L" = o.f() + v" + std::to_wstring(i % 89) + L";\n";
    return text + L"// edit " + std::to_wstring(edit) + L"\n";
}

// Regression: the edit's collection ran beside the analysis' interpreter, which then read objects the
// collection had deleted, and the analysis' stream kept the copy from going.
TEST_F(AnalyseTest, AnIdleEditTheCopyCannotFollowWhileAnAnalysisRunsGivesItThePagesText)
{
    analyseThread.setRandomSource([] { return 1; });  // what the analyses leave waits for the edit's collection
    const std::wstring name = hold("page.vqs", pageText(0));
    ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
    analyseThread.wait();
    for (int edit = 1; edit <= 3; ++edit) {
        ASSERT_TRUE(analyseThread.start(name.c_str(), 0));
        ASSERT_TRUE(analysisBegun(edit + 1));
        const std::wstring page = pageText(edit);
        ASSERT_TRUE(replaceIdleEngineCopy(name, [&] { return page; })) << edit;
        EXPECT_EQ(vqsSourceProvider.getFileContent(name, false), page) << edit;
    }
}

} // namespace
