#pragma once
// What the IDE keeps process-wide, taken before each test and put back after it: the preferences, the
// frame's and its panes' statics and the working folder. A test that changes any of them then leaves no
// trace for the next, in whatever order the tests run.
#include "ide/vqbpview.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqmessageview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

struct SavedProcessState {
    Preferences prefs = ::prefs;
    EditorPreferences editPrefs = ::editPrefs;
    bool overtypeMode = VqMainView::overtypeMode;
    bool breakpointsVisible = VqBreakpointView::isVisible;
    bool messagesVisible = VqMessageView::isVisible;
    wxRect gaugeRect = VqMessageView::gaugeRect;
    wxString filter = VqMessageViewTextCtrl::filter;
    int filterMask = VqMessageViewTextCtrl::filterMask;
    bool showTime = VqMessageViewTextCtrl::showTime;
    bool showLocation = VqMessageViewTextCtrl::showLocation;
    std::filesystem::path workingDir = std::filesystem::current_path();

    void restore() const
    {
        ::prefs = prefs;
        ::editPrefs = editPrefs;
        VqMainView::overtypeMode = overtypeMode;
        VqBreakpointView::isVisible = breakpointsVisible;
        VqMessageView::isVisible = messagesVisible;
        VqMessageView::gaugeRect = gaugeRect;
        VqMessageViewTextCtrl::filter = filter;
        VqMessageViewTextCtrl::filterMask = filterMask;
        VqMessageViewTextCtrl::showTime = showTime;
        VqMessageViewTextCtrl::showLocation = showLocation;
        std::filesystem::current_path(workingDir);
    }
};

class ProcessStateKeeper : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { saved.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (saved)
            saved->restore();
        saved.reset();
    }

private:
    std::optional<SavedProcessState> saved;
};
