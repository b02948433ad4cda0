#pragma once
// A main frame over a runner without modules, built from a preferences file the test writes.
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "runner/vqrunner.h"
#include "support/gui_environment.h"
#include "vqproject.h"

#include <fstream>
#include <string>

class MainViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner = new VqRunnerBase;
        runner->init();
    }
    void TearDown() override
    {
        closeFrame();
        delete runner;
        runner = nullptr;
    }

    // The preferences file's text; automatic update checks stay off.
    static void writePreferences(const std::string& text)
    {
        writePreferencesFile(text + "\n[Updates]\nAutoCheckEnable=0\n");
    }

    // The first idle reopens the last project or shows the start page: only the tests of that ask for it.
    VqMainView* openFrame(bool firstIdle = false, long style = wxDEFAULT_FRAME_STYLE)
    {
        frame = new VqMainView(wxPoint(0, 0), wxSize(800, 500), style);
        frame->startupPending = firstIdle;
        frame->Show();
        runPendingEvents();
        return frame;
    }

    void closeFrame()
    {
        if (!frame)
            return;
        frame->Destroy();
        frame = nullptr;
        EXPECT_TRUE(runEventsUntil([] { return VqMainView::mainView == nullptr; }));
    }

    VqMainView* frame = nullptr;
};
