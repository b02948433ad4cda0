// Launches that start nothing: the message each failure writes, no program started, no redirect
// page left behind, and no wait imposed on the next launch.

#include "runner/flexlaunchurl.h"
#include "support/launch_stubs.h"
#include "vqs/vqsprocess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Omrel::VQS::VqsValue;
using LoadType = VqProjectOptions::AppLoadType;

// Has no clean-up of its own: a test here that does start a program kills it at its end.
class LaunchFailureTest : public RunnerTest {
protected:
    LaunchFailureTest() { setProject(); }

    VqRunnerFlex& module() { return *runner->getFlexModule(); }
    VqsValue launch(LoadType loadType, LaunchKind kind, const std::wstring& param, const std::wstring& action = L"")
    {
        VqRunnerFlex::LaunchParams p = launchParams(loadType, kind, param, action);
        return module().launchAUT(p);
    }

    LaunchStubs stubs;
};

// One row of the table: a launch, the change that makes it fail, and the messages it must leave.
struct FailureCase {
    const char* name;
    LoadType loadType;
    LaunchKind kind;
    std::wstring action;
    std::wstring param;
    // Called before the launch, to take away a program or spoil a folder. It does nothing where
    // the launch parameters alone cause the failure.
    std::function<void(LaunchStubs&)> arrange;
    // Takes the stubs because a message may contain a path that exists only during the test.
    std::function<std::vector<std::wstring>(LaunchStubs&)> messages;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::wstring safariMissing = L"Safari couldn't be found in the path! Please add the directory containing safari "
                                   L"to your PATH environment";

// Holds its own copy of the list, as the table outlives the argument.
auto only(std::vector<std::wstring> messages)
{
    return [messages](LaunchStubs&) { return messages; };
}

// A missing browser or launcher is noticed before anything is announced, so its error stands
// alone. A command whose program does not exist is announced first and fails only when it is
// started, hence two messages in that case.
const FailureCase failureCases[] = {
    {"FirefoxMissing", VqProjectOptions::altStandalone, lkFirefox, L"", L"http://host/",
     [](LaunchStubs& s) { s.removeStub("firefox"); },
     only({L"Mozilla Firefox couldn't be found in the path! Please add the directory containing firefox.exe to "
           L"your PATH environment"})},
    {"SafariMissingWritesNoPage", VqProjectOptions::altStandalone, lkSafari, L"", L"http://host/",
     [](LaunchStubs& s) { s.removeStub("safari"); }, only({safariMissing})},
    {"CustomCommandNotSet", VqProjectOptions::altStandalone, lkCustom, L"", L"http://host/", [](LaunchStubs&) {},
     only({L"Cannot launch because custom launch action is not set."})},
    {"DebugLauncherMissing", VqProjectOptions::altAir, lkDefault, L"", L"app.xml",
     [](LaunchStubs& s) { std::filesystem::remove(s.adlPath()); },
     [](LaunchStubs& s) {
         return std::vector<std::wstring>{L"AIR Debug Launcher ADL.EXE cannot be found at " + s.adlPath().wstring() +
                                          L".\nPlease configure ADL.EXE path in View|Preferences."};
     }},
    // Neither the Safari handling nor a second message: the default browser's absence, said plainly.
    {"NoDefaultBrowser", VqProjectOptions::altStandalone, lkDefault, L"", L"http://host/",
     [](LaunchStubs& s) {
         // With no default browser set and Safari gone as well, no program is left that the launch
         // could turn to.
         s.defaultBrowser("");
         s.removeStub("safari");
     },
     only({L"Could not launch application. No default web browser is set.)"})},
    {"CommandOfBlanksOnly", VqProjectOptions::altExecCommand, lkDefault, L"", L"   ", [](LaunchStubs&) {},
     only({L"Could not launch application. Nothing to start.)"})},
    {"EmptyCommand", VqProjectOptions::altExecCommand, lkDefault, L"", L"", [](LaunchStubs&) {},
     only({L"Could not launch application. Nothing to start.)"})},
    {"ProgramThatDoesNotExist", VqProjectOptions::altStandalone, lkDefault, L"nosuchprogram --x", L"http://host/",
     [](LaunchStubs&) {},
     only({L"Launching \"nosuchprogram\" --x", L"Could not launch application. No such file or directory)"})},
    {"RedirectPageCannotBeWritten", VqProjectOptions::altStandalone, lkSafari, L"", L"http://host/",
     [](LaunchStubs& s) {
         // A plain file takes the place of the temporary folder, so no page can be created inside
         // it.
         std::ofstream(s.dir / "not a folder") << "x";
         setenv("TMPDIR", (s.dir / "not a folder").c_str(), 1);
     },
     only({L"Could not create temporary file."})},
};

class LaunchFailure : public LaunchFailureTest, public testing::WithParamInterface<FailureCase> {};

// Runs a case's arrangement first, then the launch, and checks that it left no process, page or
// flag behind.
TEST_P(LaunchFailure, StartsNothingAndSaysWhy)
{
    const FailureCase& c = GetParam();
    c.arrange(stubs);
    const VqsValue app = launch(c.loadType, c.kind, c.param, c.action);
    // A failed launch still returns a value; the process id 0 is what marks it.
    EXPECT_EQ(Omrel::VQS::getVqsProcessPid(app), 0);
    EXPECT_EQ(texts(), c.messages(stubs));
    // Covers every message, so the "Launching" line ahead of a failed start must carry 0 while the
    // error after it carries 1.
    for (const SeenMessage& m : seen())
        EXPECT_EQ(m.code, m.type == umtError ? 1 : 0) << "a launch's Error asks for a message box";
    EXPECT_TRUE(stubs.stubsRun().empty());
    // Holds for the Safari cases too: a page must not be written when there is no browser to open
    // it.
    EXPECT_TRUE(stubs.tempFiles().empty());
    // A flag left set would make the next launch wait for an agent that cannot come.
    EXPECT_FALSE(module().launchPending);
}

INSTANTIATE_TEST_SUITE_P(Launch, LaunchFailure, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The probe for Safari behind the default browser finds none here; it is no error.
TEST_F(LaunchFailureTest, DefaultBrowserLaunchWritesNoSafariErrorWhereThereIsNoSafari)
{
    stubs.removeStub("safari");
    const VqsValue app = launch(VqProjectOptions::altStandalone, lkDefault, L"http://host/");
    // The default browser must still start, so the missing Safari neither reports an error nor
    // stops the launch.
    EXPECT_NE(Omrel::VQS::getVqsProcessPid(app), 0);
    EXPECT_EQ(texts(umtError), std::vector<std::wstring>{});
    static_cast<Omrel::VQS::VqsProcessImp*>(app.getImp())->kill(nullptr);
}

TEST_F(LaunchFailureTest, DefaultBrowserThatIsSafariGetsARedirectPage)
{
    // The launch kind stays lkDefault; only what the default browser turns out to be calls for the
    // page.
    stubs.defaultBrowser("safari");
    const VqsValue app = launch(VqProjectOptions::altStandalone, lkDefault, L"http://host/");
    ASSERT_NE(Omrel::VQS::getVqsProcessPid(app), 0);
    // The process id is known before the stub has recorded its arguments, so they are waited for.
    ASSERT_TRUE(pumpUntil([&] { return stubs.runOf("safari").has_value(); }));
    const std::vector<std::wstring> args = stubs.runOf("safari")->args;
    ASSERT_EQ(args.size(), 1u);
    // Safari is given a local page, and the script in it leads on to the real address.
    EXPECT_EQ(readFile(std::filesystem::path(args[0])), "<script>document.location = \"http://host/\";</script>");
    static_cast<Omrel::VQS::VqsProcessImp*>(app.getImp())->kill(nullptr);
}

// Uses a loader launch for the failure, since that type would also leave an address for the agent;
// both the flag and the address must be gone afterwards.
TEST_F(LaunchFailureTest, FailedLaunchDoesNotDelayTheNext)
{
    stubs.removeStub("firefox");
    EXPECT_EQ(Omrel::VQS::getVqsProcessPid(launch(VqProjectOptions::altUseLoader, lkFirefox, L"app.swf")), 0);
    // Drops the first launch's error, so that the checks below see only the second launch.
    messages.clear();
    // Were the flag left set, this launch would first wait a minute and then warn.
    const VqsValue app = launch(VqProjectOptions::altStandalone, lkDefault, L"http://host/");
    EXPECT_NE(Omrel::VQS::getVqsProcessPid(app), 0);
    EXPECT_EQ(texts(umtWarning), std::vector<std::wstring>{});
    EXPECT_EQ(module().takePendingAppURL(), L"");
    static_cast<Omrel::VQS::VqsProcessImp*>(app.getImp())->kill(nullptr);
}

// The page has to last while the browser may still read it, so it is removed at the end of the run
// and not right after the launch.
TEST_F(LaunchFailureTest, RedirectPagesGoWhenTheRunEnds)
{
    options().launchBrowser(true);
    options().launchParam(L"http://host/app.swf");
    prefs.launchKind = lkSafari;
    ASSERT_TRUE(runner->launch(L""));
    // Makes sure a page was written at all; without this the last check could pass for a launch
    // that made none.
    ASSERT_EQ(stubs.tempFiles().size(), 1u);
    runner->stop(VqRunnerBase::sfTerminate);
    EXPECT_TRUE(stubs.tempFiles().empty());
}

} // namespace
