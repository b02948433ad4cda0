// How commands reach their handlers: paging through the script notebook, the focused window first,
// and the entry points that other threads call.
#include "gui/main_view_fixture.h"
#include "ide/vqnotebook.h"

#include <wx/panel.h>
#include <wx/textctrl.h>

#include <atomic>
#include <thread>

namespace {

wxDEFINE_EVENT(TEST_ROUTED_EVT, wxCommandEvent);

void postCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    VqMainView::processEvent(event);
    runPendingEvents();
}

} // namespace

TEST_F(MainViewTest, NextAndPreviousPageWrapAround)
{
    struct Case {
        int pages;
        int selected;
        int command;
        int expected;
    };
    const Case cases[] = {
        {1, 0, ID_EDIT_NEXT, 0}, {1, 0, ID_EDIT_PREV, 0}, {3, 2, ID_EDIT_NEXT, 0},
        {3, 2, ID_EDIT_PREV, 1}, {3, 0, ID_EDIT_PREV, 2}, {3, 0, ID_EDIT_NEXT, 1},
    };
    openFrame();
    for (const Case& c : cases) {
        frame->scriptNotebook->DeleteAllPages();
        for (int i = 0; i < c.pages; ++i)
            frame->scriptNotebook->AddPage(new wxPanel(frame->scriptNotebook), wxString::Format("p%d", i));
        frame->scriptNotebook->SetSelection(c.selected);
        postCommand(c.command);
        EXPECT_EQ(frame->scriptNotebook->GetSelection(), c.expected)
            << c.pages << " pages, from " << c.selected << ", command " << c.command;
    }
}

TEST_F(MainViewTest, EditCommandsAreEnabledOnlyByTheFocusedWindow)
{
    openFrame();
    auto* text = new wxTextCtrl(frame->scriptNotebook, wxID_ANY, "some text");
    frame->scriptNotebook->AddPage(text, "text");
    text->SetFocus();
    text->SetSelection(0, 4);
    ASSERT_TRUE(runEventsUntil([text] { return wxWindow::FindFocus() == text; })) << "no keyboard focus";
    frame->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_COPY));

    frame->toolBar->SetFocus();
    frame->toolBar->SetFocus();
    ASSERT_TRUE(runEventsUntil([text] { return wxWindow::FindFocus() != text; }));
    frame->GetMenuBar()->UpdateMenus();
    const int editIds[] = {wxID_UNDO, wxID_REDO, wxID_CUT, wxID_COPY, wxID_PASTE, wxID_CLEAR, wxID_FIND,
                           wxID_REPLACE, ID_GOTO_LINE};
    for (const int id : editIds)
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(id)) << id;
}

// The editor's change notice for an edit at position 0 carries id 0: it must not be taken for the
// command that is being offered to the focused window.
TEST_F(MainViewTest, CommandWithIdZeroReachesItsHandlerOnce)
{
    openFrame();
    auto* text = new wxTextCtrl(frame->scriptNotebook, wxID_ANY, "text");
    frame->scriptNotebook->AddPage(text, "text");
    text->SetFocus();
    runEventsUntil([text] { return wxWindow::FindFocus() == text; });
    int calls = 0;
    frame->Bind(TEST_ROUTED_EVT, [&calls](wxCommandEvent&) { ++calls; });
    wxCommandEvent event(TEST_ROUTED_EVT, 0);
    VqMainView::processEvent(event);
    runPendingEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(MainViewTest, EntryPointsWithoutAFrameDoNothing)
{
    ASSERT_EQ(VqMainView::mainView, nullptr);
    wxCommandEvent event(wxEVT_MENU, ID_EDIT_NEXT);
    VqMainView::processEvent(event);
    VqMainView::breakpointChanged(nullptr, "a.vqs");
    VqMainView::onEnvProjectClassListChange();
    VqMainView::onRunnerStateChange();
    runPendingEvents();
    EXPECT_EQ(VqMainView::mainView, nullptr);
}

// Threads post to the frame while frames come and go: none may reach one being destroyed.
TEST_F(MainViewTest, EntryPointsFromAnotherThreadNeverReachADestroyedFrame)
{
    std::atomic<bool> done{false};
    std::thread poster([&done] {
        while (!done) {
            VqMainView::onRunnerStateChange();
            VqMainView::breakpointChanged(nullptr, "a.vqs");
            VqMainView::onEnvProjectClassListChange();
        }
    });
    // Deleted at once rather than at the next idle time: the poster never lets the queues run dry.
    for (int i = 0; i < 10; ++i)
        delete new VqMainView(wxPoint(0, 0), wxSize(800, 500), wxDEFAULT_FRAME_STYLE);
    done = true;
    poster.join();
    runPendingEvents();
    EXPECT_EQ(VqMainView::mainView, nullptr);
}

TEST_F(MainViewTest, ClosedFrameLeavesNoRunnerCallback)
{
    openFrame();
    EXPECT_TRUE(runner->stateChangeCallback);
    closeFrame();
    EXPECT_FALSE(runner->stateChangeCallback);
}
