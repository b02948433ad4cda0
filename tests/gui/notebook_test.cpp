// The script notebook hands its focus to the selected page; page labels are found without the
// modified mark; breakpoint notices reach the frame with their file and window.
#include "gui/main_view_fixture.h"
#include "ide/vqnotebook.h"

#include <wx/textctrl.h>

namespace {

// Runs the notebook's focus handler without moving the real keyboard focus, so what the handler
// does with the focus can be seen by itself.
void focusNotebook(VqNotebook* notebook)
{
    wxFocusEvent focus(wxEVT_SET_FOCUS, notebook->GetId());
    focus.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(focus);
}

} // namespace

TEST_F(MainViewTest, NotebookPassesItsFocusToTheSelectedPage)
{
    openFrame();
    VqNotebook* notebook = frame->scriptNotebook;
    auto* first = new wxTextCtrl(notebook, wxID_ANY, "one");
    auto* second = new wxTextCtrl(notebook, wxID_ANY, "two");
    notebook->AddPage(first, "one.vqs");
    notebook->AddPage(second, "two.vqs", true);
    // The focus starts on the page that is not selected. Otherwise its arrival on the selected
    // page could not be told from its having been there before.
    first->SetFocus();
    ASSERT_TRUE(runEventsUntil([first] { return wxWindow::FindFocus() == first; })) << "no keyboard focus";
    focusNotebook(notebook);
    // Not at once: one turn of the event loop later.
    EXPECT_EQ(wxWindow::FindFocus(), first);
    EXPECT_TRUE(runEventsUntil([second] { return wxWindow::FindFocus() == second; }));
}

TEST_F(MainViewTest, NotebookFocusWithoutAPageQueuesNothing)
{
    openFrame();
    VqNotebook* notebook = frame->scriptNotebook;
    int queued = 0;
    // This handler runs ahead of those bound earlier. Skipping the event lets the notebook's own
    // handling follow, which the second half of the test needs.
    notebook->Bind(VQ_NOTEBOOK_FOCUS_EVT, [&queued](wxCommandEvent& event) {
        ++queued;
        event.Skip();
    });
    focusNotebook(notebook);
    runPendingEvents();
    EXPECT_EQ(queued, 0);

    // A page closed between the focus and the queued event: the event finds no selection and does nothing.
    notebook->AddPage(new wxTextCtrl(notebook, wxID_ANY), "one.vqs", true);
    focusNotebook(notebook);
    notebook->DeletePage(0);
    runPendingEvents();
    // The page was there when the focus came, so one event was queued, and it is still delivered
    // after the page has gone.
    EXPECT_EQ(queued, 1);
}

TEST_F(MainViewTest, LabelsAreFoundWithoutTheModifiedMark)
{
    openFrame();
    VqNotebook* notebook = frame->scriptNotebook;
    for (const char* label : {"new0001.vqs*", "a.vqs", "*", "b.vqs**"})
        notebook->AddPage(new wxTextCtrl(notebook, wxID_ANY), label);
    struct Case {
        const char* label;
        bool exists;
    };
    // One trailing star is dropped from a page's label before comparing. So "*" answers to the
    // empty label and "b.vqs**" to "b.vqs*", but not to "b.vqs". Letter case counts.
    for (const Case& c : {Case{"new0001.vqs", true}, Case{"a.vqs", true}, Case{"A.vqs", false}, Case{"", true},
                          Case{"b.vqs*", true}, Case{"b.vqs", false}, Case{"new0002.vqs", false}})
        EXPECT_EQ(isLabelExist(notebook, c.label), c.exists) << c.label;
}

TEST_F(MainViewTest, BreakpointNoticeCarriesFileAndWindow)
{
    openFrame();
    wxString file = "none";
    void* window = nullptr;
    int id = 0;
    // The event is not skipped, so it goes no further than this handler.
    frame->Bind(VQ_REFRESH_BP_EVT, [&](wxCommandEvent& event) {
        file = event.GetString();
        window = event.GetClientData();
        id = event.GetId();
    });
    VqMainView::breakpointChanged(frame->toolBar, "/p/a.vqs");
    EXPECT_EQ(file, "none");  // queued, not sent
    runPendingEvents();
    EXPECT_EQ(file, "/p/a.vqs");
    EXPECT_EQ(window, frame->toolBar);
    EXPECT_EQ(id, frame->GetId());
}

TEST_F(MainViewTest, ScriptInfoNoticeOnlyForTheFrame)
{
    openFrame();
    int notices = 0;
    frame->Bind(VQ_UPDATE_SCRIPT_INFO, [&notices](wxCommandEvent& event) {
        // Only events with id 1 are counted, so notices with another id do not change the total.
        notices += event.GetId() == 1;
    });
    wxObject other;
    VqMainView::OnScriptViewUpdateInfo(&other);
    VqMainView::OnScriptViewUpdateInfo(nullptr);
    // The two calls before this one, with another object and with null, must add nothing, which
    // leaves a count of 1.
    VqMainView::OnScriptViewUpdateInfo(frame);
    runPendingEvents();
    EXPECT_EQ(notices, 1);
}

TEST_F(MainViewTest, DockCaptionFollowsTheSelectedPage)
{
    // Both pages are hidden before the frame opens, so the dock is empty and its caption starts
    // blank.
    writePreferences("[Desktop/Messages]\nVisible=0\n[Desktop/Breakpoints]\nVisible=0\n");
    openFrame();
    wxAuiNotebook* dock = frame->dockNotebook;
    EXPECT_EQ(frame->auiManager.GetPane("dock1").caption, "");
    dock->AddPage(new wxTextCtrl(dock, wxID_ANY), "Messages");
    dock->AddPage(new wxTextCtrl(dock, wxID_ANY), "Breakpoints");
    // The caption is checked only after the pending events have run, both here and on the way
    // back.
    dock->SetSelection(1);
    runPendingEvents();
    EXPECT_EQ(frame->auiManager.GetPane("dock1").caption, "Breakpoints");
    dock->SetSelection(0);
    runPendingEvents();
    EXPECT_EQ(frame->auiManager.GetPane("dock1").caption, "Messages");
}
