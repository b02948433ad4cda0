// A failed assertion inside the toolkit, after the program's start-up: one trace line instead of the
// toolkit's box or its console prompt, and the program goes on.
#include "ide/batch/appcore.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/init.h>

#include <cstdlib>

namespace {

constexpr int wentOn = 42;

// Starts up as the batch runner does, then trips a check of the toolkit; exits with wentOn after it.
[[noreturn]] void startUpAndFailAToolkitCheck(const std::filesystem::path& home)
{
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    wxApp::SetInstance(new wxAppConsole);
    char program[] = "Vanquil";
    char batch[] = "-b";
    char* argv[] = {program, batch, nullptr};
    int argc = 2;
    if (!wxEntryStart(argc, argv))
        std::_Exit(1);
    VqAppCore core;
    if (!core.start(*wxAppConsole::GetInstance()))
        std::_Exit(2);
    wxFAIL_MSG("Too many writes to wake-up pipe?");
    std::_Exit(wentOn);
}

} // namespace

TEST(ToolkitAssertDeathTest, StartUpSendsItToTheTraceLogAndTheProgramGoesOn)
{
    TempDir home;
    EXPECT_EXIT(startUpAndFailAToolkitCheck(home.path), testing::ExitedWithCode(wentOn), "");
    const std::string trace = readFile(home.path / "state" / "Vanquil" / "Logs" / "Vanquil 3.log");
    EXPECT_NE(trace.find("Toolkit assertion failed: " + std::string(__FILE__)), std::string::npos) << trace;
    EXPECT_NE(trace.find(": Too many writes to wake-up pipe?"), std::string::npos) << trace;
}
