// The environment, the system description and the project the script runs in.

#include "analyse_fixture.h"
#include "interp_fixture.h"
#include "project_source_fixture.h"
#include "vqs/vqsglobal.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string>

using namespace vqstest;

namespace {

// Runs scripts against state outside the interpreter: the process environment, the operating
// system's description and the current project. Project options come from a FakeProjectSource
// created before the script, whereas project globals are static values that pass from one
// interpreter to the next. Because the environment and the project globals outlast a script, their
// fixtures remove them after each test. The last test shows which of these an analysed script may
// still read.
const char* const variable = "VANQUIL_GLOBAL_TEST_VARIABLE";

class GlobalEnvironment : public testing::Test {
protected:
    // Removing the variable beforehand as well keeps a value inherited from the calling shell from
    // spoiling the `before` check.
    void SetUp() override { unsetenv(variable); }
    void TearDown() override { unsetenv(variable); }
};

TEST_F(GlobalEnvironment, ReadsAndSetsTheProgramsEnvironment)
{
    Interp s(L"var before = getEnv('VANQUIL_GLOBAL_TEST_VARIABLE');\n"
             L"var set = putEnv('VANQUIL_GLOBAL_TEST_VARIABLE', 'a b;$(x)');\n"
             L"var after = getEnv('VANQUIL_GLOBAL_TEST_VARIABLE');\n");
    s.run();
    EXPECT_TRUE(s.global(L"before").isEmpty());
    EXPECT_EQ(s.global(L"set").toPrintableString(1), L"true");
    // Taken literally: nothing expands what the script passes.
    EXPECT_EQ(s.str(L"after"), L"a b;$(x)");
    // Reading through the C library shows that putEnv changed the process's own environment, not a
    // table kept for scripts.
    ASSERT_NE(std::getenv(variable), nullptr);
    EXPECT_STREQ(std::getenv(variable), "a b;$(x)");
}

TEST_F(GlobalEnvironment, NullSetsTheEmptyTextAndBadNamesAreRefused)
{
    // Null stores an empty text, so the variable exists and getEnv answers "" instead of null. An
    // empty name or one containing '=' cannot name a variable: putEnv answers false, and
    // getEnv('') answers null.
    Interp s(L"var nul = putEnv('VANQUIL_GLOBAL_TEST_VARIABLE', null);\n"
             L"var value = getEnv('VANQUIL_GLOBAL_TEST_VARIABLE');\n"
             L"var empty = putEnv('', 'x'); var equals = putEnv('A=B', 'x'); var none = getEnv('');\n");
    s.run();
    EXPECT_EQ(s.global(L"nul").toPrintableString(1), L"true");
    EXPECT_EQ(s.global(L"value").toPrintableString(1), L"\"\"");
    EXPECT_EQ(s.global(L"empty").toPrintableString(1), L"false");
    EXPECT_EQ(s.global(L"equals").toPrintableString(1), L"false");
    EXPECT_TRUE(s.global(L"none").isEmpty());
}

TEST(GlobalSystem, DescribesTheOperatingSystem)
{
    Interp s(L"var i = getSysInfo(); var family = i.OSFamily; var name = i.OSName; var version = i.OSVersion;");
    s.run();
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    const std::string release = system.release;
    // Keeps the first two numbers of the kernel release. For "6.8.0-45-generic" the second dot is
    // at index 3, which leaves "6.8"; for "6.1-rc1" there is no second dot, and the first other
    // character, also at index 3, ends the text.
    const std::size_t second = release.find('.', release.find('.') + 1);
    const std::string majorMinor = release.substr(0, std::min(second, release.find_first_not_of("0123456789.")));
    EXPECT_EQ(s.str(L"family"), L"Unix");
    EXPECT_EQ(s.str(L"name"), L"Linux");
    EXPECT_EQ(s.str(L"version"), std::wstring(majorMinor.begin(), majorMinor.end()));
}

TEST(GlobalProject, OptionsOfTheProjectInOrder)
{
    struct Case {
        int projectLoadType;
        int scriptLoadType;
    };
    // The project's numbering differs from the script's: 0, 1 and 2 become 1, 2 and 4, while 3
    // stays 3. The value 4 has no script counterpart and is reported as -1.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 3}, Case{4, -1}}) {
        FakeProjectSource project;
        project.options = {L"/p/demo.vqp", true, false, L"http://host/app.html", true, false, c.projectLoadType};
        Interp s(L"var o = getProjectOptions(); var t = o.appLoadType;");
        s.run();
        EXPECT_EQ(s.num(L"t"), c.scriptLoadType);
        // The whole object is compared for one case only, since just the load type varies. Its
        // properties print in alphabetical order.
        if (c.projectLoadType == 3) {
            EXPECT_EQ(s.global(L"o").toPrintableString(2),
                      L"{allowMultiConnection:false, appLoadType:3, appPathOrURL:\"http://host/app.html\", "
                      L"closeApp:false, launchApp:true, projectFileName:\"/p/demo.vqp\", waitForAgent:true}");
        }
    }
}

TEST(GlobalProject, WithoutProjectTheOptionsHaveNoProperties)
{
    FakeProjectSource project;
    project.hasProject = false;
    Interp s(L"var o = getProjectOptions();");
    s.run();
    // The script still gets an object, so reading a property from the result needs no null check
    // first.
    EXPECT_EQ(s.global(L"o").toPrintableString(2), L"{}");
}

class GlobalProjectValues : public testing::Test {
protected:
    // The values are static, so without this they would leak into the next test.
    void TearDown() override { VqsGlobalImp::cleanGlobalVals(); }
};

TEST_F(GlobalProjectValues, OutliveTheScriptAndShareObjects)
{
    // The object is changed after it was stored, and the store keeps a reference to it and not a
    // copy. Setting 'k2' twice shows that the later value replaces the earlier one.
    Interp first(L"var obj = {n: 1}; var r = setProjectGlobal('k', obj); obj.n = 2; setProjectGlobal('k2', 5);"
                 L"setProjectGlobal('k2', 6);");
    first.run();
    EXPECT_TRUE(first.global(L"r").isEmpty());
    Interp second(L"var o = getProjectGlobal('k'); o.n = 3; var k2 = getProjectGlobal('k2');"
                  L"var none = getProjectGlobal('other');");
    second.run();
    EXPECT_EQ(second.global(L"o").toPrintableString(2), L"{n:3}");
    EXPECT_EQ(second.num(L"k2"), 6);
    EXPECT_TRUE(second.global(L"none").isEmpty());
    // The change made by the second script is visible through the first one's variable, so all
    // three hold the same object.
    EXPECT_EQ(first.global(L"obj").toPrintableString(2), L"{n:3}");
}

TEST_F(GlobalProjectValues, PredefinedVariablesAreTextsUntilCleaned)
{
    Omrel::Containers::Map<std::wstring, std::wstring> names;
    names.insert(L"user", L"tester");
    VqsGlobalImp::addGlobalVals(names);
    Interp s(L"var u = getProjectGlobal('user'); setProjectGlobal('user', 'other');");
    s.run();
    EXPECT_EQ(s.global(L"u").toPrintableString(1), L"\"tester\"");
    // Adding the predefined names again overwrites the 'other' that the script stored under the
    // same key.
    VqsGlobalImp::addGlobalVals(names);
    Interp again(L"var u = getProjectGlobal('user');");
    again.run();
    EXPECT_EQ(again.str(L"u"), L"tester");
    VqsGlobalImp::cleanGlobalVals();
    Interp after(L"var u = getProjectGlobal('user');");
    after.run();
    EXPECT_TRUE(after.global(L"u").isEmpty());
}

TEST_F(GlobalProjectValues, AnalysisReadsButStoresNothing)
{
    Omrel::Containers::Map<std::wstring, std::wstring> names;
    names.insert(L"user", L"tester");
    VqsGlobalImp::addGlobalVals(names);
    // Analysis reads project globals and the environment for real, but a file read yields an empty
    // text without the file's content.
    Analysed a(L"var u = getProjectGlobal('user'); var r = setProjectGlobal('new', 1);"
               L"var f = fileGetContents('/etc/hostname'); var e = getEnv('HOME');");
    EXPECT_EQ(a.s.str(L"u"), L"tester");
    EXPECT_TRUE(a.s.global(L"r").isEmpty());
    EXPECT_EQ(a.s.global(L"f").toPrintableString(1), L"\"\"");
    EXPECT_FALSE(a.s.global(L"e").isEmpty());
    // The one entry is the predefined user; 'new' was not stored.
    EXPECT_EQ(VqsGlobalImp::globalVals.size(), 1);
}

} // namespace
