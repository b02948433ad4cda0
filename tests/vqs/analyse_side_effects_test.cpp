// An analysis pass runs the script's code but changes nothing outside the script: not the
// process's environment, not the file system, not another interpreter's values, not the state
// every script of a run shares, and it starts nothing and sends nothing.

#include "analyse_fixture.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsrti.h"
#include "omrellib/_utf8.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

using namespace vqstest;

namespace {

// A script line with an effect outside the script, and the check that finds its trace.
struct Probe {
    const char* name;
    bool (*available)();
    std::wstring (*script)(const std::wstring& folder);
    bool (*leftTrace)(const std::filesystem::path& folder);
    bool runsInTests; // whether a run of the line, as a control, works without the program around it
};

// Tests are listed under the case name alone.
void PrintTo(const Probe& c, std::ostream* os)
{
    *os << c.name;
}

bool hasGlobalFunction(const wchar_t* name)
{
    registerClassesOnce();
    return vqsGlobalClass.findMethod(name) != nullptr;
}

bool hasClass(const wchar_t* name)
{
    registerClassesOnce();
    return getVqsRTI()->findClass(name) != nullptr;
}

const char* const envProbe = "VANQUIL_ANALYSIS_PROBE";

const Probe probes[] = {
    {"putEnv", [] { return hasGlobalFunction(L"putEnv"); },
     [](const std::wstring&) { return std::wstring(L"putEnv('VANQUIL_ANALYSIS_PROBE', 'set');"); },
     [](const std::filesystem::path&) { return std::getenv(envProbe) != nullptr; }, true},
    {"filePutContents", [] { return hasGlobalFunction(L"filePutContents"); },
     [](const std::wstring& folder) { return L"filePutContents('" + folder + L"/put.txt', 'x');"; },
     [](const std::filesystem::path& folder) { return std::filesystem::exists(folder / "put.txt"); }, true},
    {"FileStream", [] { return hasClass(L"FileStream"); },
     [](const std::wstring& folder) {
         return L"var f = new FileStream(); f.open('" + folder + L"/stream.txt', FileMode.WRITE); "
                L"f.writeUTFBytes('x'); f.close();";
     },
     [](const std::filesystem::path& folder) { return std::filesystem::exists(folder / "stream.txt"); }, true},
    // Processes start on the program's main thread, which a test does not have: no control run.
    {"Process", [] { return hasClass(L"Process"); },
     [](const std::wstring& folder) { return L"var p = new Process('touch " + folder + L"/process.txt');"; },
     [](const std::filesystem::path& folder) { return std::filesystem::exists(folder / "process.txt"); }, false},
};

class AnalysisLeavesNoTrace : public testing::TestWithParam<Probe> {
protected:
    void SetUp() override { unsetenv(envProbe); }
    void TearDown() override { unsetenv(envProbe); }

    TempDir dir;
    std::wstring folder = Omrel::fromUtf8(dir.path.string());
};

TEST_P(AnalysisLeavesNoTrace, OfTheEffectARunWouldHave)
{
    const Probe& probe = GetParam();
    ASSERT_TRUE(probe.available()) << probe.name << " is not built into this engine";
    const std::wstring line = probe.script(folder);
    Analysed a(L"var before = 1;\n" + line + L"\nvar after = 2;\n");
    EXPECT_TRUE(a.errors().empty());
    EXPECT_TRUE(a.s.has(L"after"));
    EXPECT_FALSE(probe.leftTrace(dir.path));
    if (!probe.runsInTests)
        return;
    // The control: run, the same line does leave its trace, so the check above can see one.
    Interp run(line);
    EXPECT_EQ(run.error(), L"");
    EXPECT_TRUE(probe.leftTrace(dir.path));
}

INSTANTIATE_TEST_SUITE_P(Effects, AnalysisLeavesNoTrace, testing::ValuesIn(probes),
                         [](const testing::TestParamInfo<Probe>& info) { return std::string(info.param.name); });

TEST(AnalysisLeavesNoTrace, ALocatorActionReturnsNullAndEndsNothing)
{
    ASSERT_TRUE(hasClass(L"Locator")) << "Locator is not built into this engine";
    Analysed a(L"var loc = new Locator({automationName: 'OK'});\nvar r = loc=>click(1);\nvar p = loc=>label;\n"
               L"var after = 2;\n");
    EXPECT_TRUE(a.errors().empty());
    EXPECT_TRUE(a.s.global(L"r").isEmpty());
    EXPECT_TRUE(a.s.global(L"p").isEmpty());
    EXPECT_TRUE(a.s.has(L"after"));
}

// What every script of a run shares, as a comparable snapshot.
struct SharedState {
    ErrorMode modes[OP_COUNT];
    int32_t delay;
    int projectGlobals;
    bool operator==(const SharedState& o) const
    {
        return std::equal(modes, modes + OP_COUNT, o.modes) && delay == o.delay && projectGlobals == o.projectGlobals;
    }
};

SharedState sharedState()
{
    SharedState s{};
    std::copy(VqsGlobalImp::errorModes, VqsGlobalImp::errorModes + OP_COUNT, s.modes);
    s.delay = VqsGlobalImp::execDelayMs;
    s.projectGlobals = VqsGlobalImp::globalVals.size();
    return s;
}

TEST(AnalysisLeavesNoTrace, OfTheBuiltInsInAnotherInterpretersValuesOrTheRunsSharedState)
{
    // The "runner's" interpreter holds values under the names the analysed script uses.
    Interp runner(L"var list = [1, 2, 3]; var text = 'abc'; var when = new Date(2020, 0, 1); var pattern = /b/g;");
    runner.run();
    const SharedState shared = sharedState();
    const std::wstring script =
        L"var list = [3, 1, 2]; list.push(4); list.sort(); list.reverse(); list[7] = 1; list.length = 0;\n"
        L"var text = 'xyz'; var parts = text.split('y'); var upper = text.toUpperCase();\n"
        L"var when = new Date(); when.setFullYear(1999); when.setTime(0);\n"
        L"var pattern = /y/g; pattern.exec(text); pattern.test(text); pattern.lastIndex = 5;\n"
        L"var r = Math.random() + Math.round(2.5); var uid = UIDUtil.createUID(); var ok = UIDUtil.isUID(uid);\n"
        L"var o = new Object(); o.mode = FileMode.WRITE; FileMode.WRITE = 'changed'; Math.round = 1;\n";
    Analysed a(script);
    EXPECT_TRUE(a.errors().empty());
    EXPECT_TRUE(sharedState() == shared);
    EXPECT_EQ(runner.global(L"list").toPrintableString(1), L"[1,2,3]");
    EXPECT_EQ(runner.str(L"text"), L"abc");
    EXPECT_EQ(runner.global(L"when").callMethod(&runner.parser, L"getTime", {}).toNumber(),
              Interp(L"new Date(2020, 0, 1).getTime();").run().toNumber());
    EXPECT_EQ(runner.global(L"pattern").getProperty(nullptr, L"lastIndex").toNumber(), 0);
    // The runner's own Global object keeps its timeout and its FileMode and Math objects.
    const VqsValue global = runner.parser.getGlobalObject();
    EXPECT_EQ(global.getProperty(nullptr, L"__wait_timeout").toNumber(), VqsGlobalImp::defaultWaitTimeoutMs);
    EXPECT_EQ(global.getProperty(nullptr, L"FileMode").getProperty(nullptr, L"WRITE").toString(nullptr), L"write");
    EXPECT_TRUE(global.getProperty(nullptr, L"Math").hasMethod(L"round"));
    EXPECT_EQ(runner.error(), L"");
}

} // namespace
