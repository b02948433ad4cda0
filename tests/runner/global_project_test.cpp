// The Global functions that depend on the run: the project's options, the project's folder for
// relative file names, and project globals shared by the scripts of a run.

#include "support/runner_fixture.h"

#include "vqs/vqsglobal.h"

namespace {

// Scripts trace what they see of their project, and the tests compare those traces with what was
// set from C++ or with a file on disk. Options and predefined globals must be in place before the
// run starts. Predefined globals are set through static calls rather than on the runner, so the
// test that adds them also clears them.
class GlobalProjectTest : public RunnerTest {};

TEST_F(GlobalProjectTest, ScriptsSeeTheProjectsOptions)
{
    // The script sees some options under other names: closeBrowser as closeApp, launchParam as
    // appPathOrURL. altAir arrives as the number 3.
    options().closeBrowser(true);
    options().launchParam(wxS("http://host/app.html"));
    options().appLoadType(VqProjectOptions::altAir);
    options().allowMultiConnection(true);
    addScript("a.vqs", L"var o = getProjectOptions();\n"
                       L"trace(o.projectFileName); trace(o.launchApp); trace(o.closeApp); trace(o.appPathOrURL);\n"
                       L"trace(o.waitForAgent); trace(o.allowMultiConnection); trace(o.appLoadType);");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{(dir / "test.vqp").wstring(), L"false", L"true",
                                                          L"http://host/app.html", L"false", L"true", L"3"}));
}

TEST_F(GlobalProjectTest, RelativeFileNamesLieInTheProjectFolder)
{
    addScript("a.vqs", L"trace(filePutContents('out.txt', 'from script')); trace(fileGetContents('out.txt'));");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"true", L"from script"}));
    EXPECT_EQ(readFile(dir / "out.txt"), "from script");
}

TEST_F(GlobalProjectTest, ProjectGlobalsLastFromScriptToScript)
{
    Omrel::Containers::Map<std::wstring, std::wstring> predefined;
    predefined.insert(L"user", L"tester");
    Omrel::VQS::VqsGlobalImp::addGlobalVals(predefined);
    // n changes after the object was stored, and b.vqs must read 2: the global refers to the same
    // object and is no snapshot.
    addScript("a.vqs", L"var shared = {n: 1}; setProjectGlobal('shared', shared); shared.n = 2;");
    addScript("b.vqs", L"trace(getProjectGlobal('shared').n); trace(getProjectGlobal('user'));");
    setProject();
    runner->run();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(texts(umtTrace), (std::vector<std::wstring>{L"2", L"tester"}));
    Omrel::VQS::VqsGlobalImp::cleanGlobalVals();
}

} // namespace
