// Launching the application under test: which program starts with which arguments for each load
// type, launch kind and launch action, the messages, the loader's address kept for the agent, and
// the failures that start nothing.

#include "runner/flexlaunchurl.h"
#include "support/launch_stubs.h"
#include "vqcmdline.h"
#include "vqfolders.h"
#include "vqs/vqsprocess.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Omrel::VQS::VqsProcessImp;
using Omrel::VQS::VqsValue;
using LoadType = VqProjectOptions::AppLoadType;

// Blanks, double quotes, a backslash and the end of a script element, in an address and in a path.
const std::wstring hostileURL = L"http://host/a b/\"q\"\\x</script>.swf";
// Relative, so the runner has to put the project folder in front of it.
const std::wstring hostilePath = L"app dir/Main \"x\"</script>.swf";
// Stands in a case's arguments for the redirect page, whose file name is not known until the
// launch has made it.
const std::wstring pageMarker = L"<redirect page>";

// Launches directly through the module, without running a script, and ends what was started when
// the test is over.
class LaunchTest : public RunnerTest {
protected:
    LaunchTest() { setProject(); }

    VqRunnerFlex& module() { return *runner->getFlexModule(); }
    std::wstring projectDir() const { return dir.path.wstring(); }
    std::wstring stub(const std::string& name) const { return stubs.stubPath(name).wstring(); }

    // The result is also kept in launched, which the destructor uses to end the process. It holds
    // one launch, so a test makes only one.
    VqsValue launch(LoadType loadType, LaunchKind kind, const std::wstring& param, const std::wstring& action = L"")
    {
        VqRunnerFlex::LaunchParams p = launchParams(loadType, kind, param, action);
        launched = module().launchAUT(p);
        return launched;
    }
    // The stub records its run in its own time, so this pumps events until the record appears. The
    // result is empty if it never does.
    std::optional<StubRun> waitForRun(const std::string& name)
    {
        std::optional<StubRun> run;
        pumpUntil([&] { return (run = stubs.runOf(name)).has_value(); });
        return run;
    }
    // Launched programs are detached and would outlive the test. A process id of 0 means nothing
    // was started, and then there is nothing to kill. The stubs are still there at this point, as
    // members go only after this body.
    ~LaunchTest() override
    {
        if (Omrel::VQS::getVqsProcessPid(launched) != 0)
            static_cast<VqsProcessImp*>(launched.getImp())->kill(nullptr);
    }

    LaunchStubs stubs;
    VqsValue launched;
};

// The folders a case's expectations name.
struct Where {
    // These paths differ from test to test, which is why the cases take them through functions
    // instead of holding finished strings.
    std::wstring project;
    std::wstring bin;
    // The full path of the launcher program itself, not of its folder.
    std::wstring adl;
};

// One row of the table: what is launched, and what must come of it in the program, its arguments,
// the message and the address kept for the agent.
struct LaunchCase {
    const char* name;
    LoadType loadType;
    LaunchKind kind;
    // When not empty it overrides kind: "firefox", "safari" and "default" name browsers, in
    // exactly this spelling, and other text is taken as a command line.
    std::wstring action;
    std::wstring param;
    std::string program;
    std::function<std::vector<std::wstring>(const Where&)> args;
    // Empty unless the load type goes through a loader and no command replaces the browser.
    std::function<std::wstring(const Where&)> pendingAppURL;
    // The "Launching " message; a redirect page's path follows it.
    std::function<std::wstring(const Where&)> message;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

std::wstring localURL(const Where& w)
{
    return L"file://" + w.project + L"/" + hostilePath;
}

// Captures by value, because the argument is gone long before the test calls the function.
auto are(std::vector<std::wstring> args)
{
    return [args](const Where&) { return args; };
}
auto noPending()
{
    return [](const Where&) { return std::wstring(); };
}
auto text(std::wstring t)
{
    return [t](const Where&) { return t; };
}

// The address of the hostile URL as the message quotes it: its double quotes escaped, nothing else.
const std::wstring quotedURL = L"\"http://host/a b/\\\"q\\\"\\x</script>.swf\"";

const LaunchCase launchCases[] = {
    {"StandaloneDefault", VqProjectOptions::altStandalone, lkDefault, L"", hostileURL, "defaultbrowser",
     are({hostileURL}), noPending(),
     [](const Where& w) { return L"Launching \"" + w.bin + L"/defaultbrowser\" " + quotedURL; }},
    {"StandaloneIEIsTheDefaultBrowser", VqProjectOptions::altStandalone, lkMicrosoftIE, L"", hostileURL,
     "defaultbrowser", are({hostileURL}), noPending(),
     [](const Where& w) { return L"Launching \"" + w.bin + L"/defaultbrowser\" " + quotedURL; }},
    {"StandaloneFirefoxLocalPath", VqProjectOptions::altStandalone, lkFirefox, L"", hostilePath, "firefox",
     [](const Where& w) { return std::vector<std::wstring>{localURL(w)}; }, noPending(),
     [](const Where& w) {
         // The quotes around x are escaped in the message only; the browser receives them bare, as
         // localURL gives them.
         return L"Launching \"" + w.bin + L"/firefox\" \"file://" + w.project +
                L"/app dir/Main \\\"x\\\"</script>.swf\"";
     }},
    {"StandaloneSafariGetsARedirectPage", VqProjectOptions::altStandalone, lkSafari, L"", hostileURL, "safari",
     are({pageMarker}), noPending(), [](const Where& w) { return L"Launching \"" + w.bin + L"/safari\" \""; }},
    {"StandaloneCustomCommand", VqProjectOptions::altStandalone, lkCustom, L"", hostileURL, "mybrowser",
     are({L"--flag", L"two words", hostileURL}), noPending(),
     text(L"Launching \"mybrowser\" --flag \"two words\" " + quotedURL)},
    {"UseLoaderOpensTheLoaderPage", VqProjectOptions::altUseLoader, lkFirefox, L"", hostilePath, "firefox",
     [](const Where&) { return std::vector<std::wstring>{loaderPageURL(L"")}; }, localURL,
     [](const Where& w) { return L"Launching \"" + w.bin + L"/firefox\" \"" + loaderPageURL(L"") + L"\""; }},
    {"RemoteLoaderOpensTheLoaderURL", VqProjectOptions::altRemoteLoader, lkDefault, L"", hostileURL,
     "defaultbrowser", are({L"http://loaders.example/loader.html"}), text(hostileURL),
     [](const Where& w) {
         // The browser gets the loader's address from the options; the application's own address
         // is held back for the agent.
         return L"Launching \"" + w.bin + L"/defaultbrowser\" \"http://loaders.example/loader.html\"";
     }},
    {"AirStartsTheDebugLauncher", VqProjectOptions::altAir, lkFirefox, L"", L"air/app \"1\".xml", "adl",
     [](const Where& w) { return std::vector<std::wstring>{L"-nodebug", w.project + L"/air/app \"1\".xml"}; },
     noPending(),
     [](const Where& w) {
         return L"Launching \"" + w.adl + L"\" -nodebug \"" + w.project + L"/air/app \\\"1\\\".xml\"";
     }},
    {"ExecCommandIsSplitOnce", VqProjectOptions::altExecCommand, lkFirefox, L"", L"  mybrowser a \"b c\" d\\ e  ",
     "mybrowser", are({L"a", L"b c", L"d e"}), noPending(), text(L"Launching \"mybrowser\" a \"b c\" d\\ e")},
    {"ActionFirefoxWithAir", VqProjectOptions::altAir, lkDefault, L"firefox", L"air/app.xml", "firefox",
     [](const Where& w) { return std::vector<std::wstring>{w.project + L"/air/app.xml"}; }, noPending(),
     [](const Where& w) { return L"Launching \"" + w.bin + L"/firefox\" \"" + w.project + L"/air/app.xml\""; }},
    {"ActionSafariWithAir", VqProjectOptions::altAir, lkDefault, L"safari", L"air/app.xml", "safari",
     are({pageMarker}), noPending(), [](const Where& w) { return L"Launching \"" + w.bin + L"/safari\" \""; }},
    {"ActionDefaultWithUseLoader", VqProjectOptions::altUseLoader, lkFirefox, L"default", hostilePath,
     "defaultbrowser", [](const Where&) { return std::vector<std::wstring>{loaderPageURL(L"")}; }, localURL,
     [](const Where& w) { return L"Launching \"" + w.bin + L"/defaultbrowser\" \"" + loaderPageURL(L"") + L"\""; }},
    {"ActionCapitalFirefoxIsACommand", VqProjectOptions::altStandalone, lkDefault, L"Firefox", hostileURL, "Firefox",
     are({}), noPending(), text(L"Launching \"Firefox\"")},
    {"ActionCommandWithUseLoaderHasNoLoader", VqProjectOptions::altUseLoader, lkDefault, L"mybrowser -x",
     hostilePath, "mybrowser", are({L"-x"}), noPending(), text(L"Launching \"mybrowser\" -x")},
};

class LaunchTable : public LaunchTest, public testing::WithParamInterface<LaunchCase> {};

// Checks one case from both ends: what the stub says it received and what the runner reported and
// remembered.
TEST_P(LaunchTable, StartsTheProgramWithItsArgumentsExactly)
{
    const LaunchCase& c = GetParam();
    const Where where{projectDir(), (stubs.dir / "bin").wstring(), stubs.adlPath().wstring()};
    // Set for every case, so a case that should use neither the loader address nor the custom
    // command would show it if one slipped in.
    options().loaderURL(L"http://loaders.example/loader.html");
    prefs.customLaunch = L"mybrowser --flag \"two words\"";
    const VqsValue app = launch(c.loadType, c.kind, c.param, c.action);
    const long pid = Omrel::VQS::getVqsProcessPid(app);
    ASSERT_NE(pid, 0) << testing::PrintToString(texts());
    const std::optional<StubRun> run = waitForRun(c.program);
    ASSERT_TRUE(run);
    // Equal ids mean the runner holds the program itself, not a shell or helper in between.
    EXPECT_EQ(run->pid, pid);
    EXPECT_EQ(stubs.stubsRun(), std::vector<std::string>{c.program});

    const std::vector<std::wstring> expected = c.args(where);
    ASSERT_EQ(seen().size(), 1u) << testing::PrintToString(texts());
    EXPECT_EQ(seen()[0].type, umtInfo);
    // The path comes from the stub's own record. It must lie in the temporary folder, and the
    // message, whose expected text stops after an opening quote, must go on with that same path
    // and a closing quote.
    if (expected == std::vector<std::wstring>{pageMarker}) {
        ASSERT_EQ(run->args.size(), 1u);
        EXPECT_EQ(std::filesystem::path(run->args[0]).parent_path(), stubs.dir / "tmp");
        EXPECT_EQ(seen()[0].text, c.message(where) + run->args[0] + L"\"");
    } else {
        EXPECT_EQ(run->args, expected);
        EXPECT_EQ(seen()[0].text, c.message(where));
    }
    EXPECT_EQ(module().takePendingAppURL(), c.pendingAppURL(where));
    EXPECT_TRUE(module().launchPending);
    // Detached: the end of the run does not kill it.
    EXPECT_EQ(static_cast<VqsProcessImp*>(app.getImp())->autoKill, 0);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Launch, LaunchTable, testing::ValuesIn(launchCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

} // namespace
