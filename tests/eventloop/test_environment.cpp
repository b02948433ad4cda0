// Every test of this program runs inside a console application object, with HOME pointing into a
// temporary folder.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>

namespace {

class TestApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
};

class EventLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::make_unique<TempDir>();
        setenv("HOME", home->path.c_str(), 1);
        wxApp::SetInstance(new TestApp);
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
    std::unique_ptr<TempDir> home;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EventLoopEnvironment);

} // namespace
