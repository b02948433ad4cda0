#pragma once
// Every test of a program that includes this runs inside a console application object, as the batch
// console does, with HOME and the configuration folder pointing into a temporary folder.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>

class ConsoleAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::make_unique<TempDir>();
        setenv("HOME", home->path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home->path / "config").c_str(), 1);
        wxApp::SetInstance(new App);
        int argc = 0;
        ASSERT_TRUE(wxEntryStart(argc, static_cast<wxChar**>(nullptr)));
        ASSERT_TRUE(wxAppConsole::GetInstance()->CallOnInit());
    }
    void TearDown() override
    {
        wxAppConsole::GetInstance()->OnExit();
        wxEntryCleanup();
        home.reset();
    }

private:
    class App : public wxAppConsole {
    public:
        bool OnInit() override { return true; }
    };

    std::unique_ptr<TempDir> home;
};
