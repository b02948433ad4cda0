// The Messages page: what a run's user messages look like, the filter and switches, the redraw
// gauge, batches drawn while a message box is open, Clear All and saving the list.
#include "gui/messages_fixture.h"
#include "ide/vqmessageview.h"
#include "support/trace_log.h"
#include "vqexeclog.h"
#include "vqprojectdp.h"
#include "vqxml2htmlconv.h"

#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Records what a redraw does to the gauge.
class RecordingGauge : public wxGauge {
public:
    // Whatever the base constructor does goes to the base's own methods, not to the overrides
    // below, so both vectors start empty and hold only what happens after construction.
    explicit RecordingGauge(wxWindow* parent) : wxGauge(parent, wxID_ANY, 0) {}
    void SetRange(int range) override
    {
        // The range is noted as it was asked for and then handed on, so the real control keeps
        // working while it is watched.
        ranges.push_back(range);
        wxGauge::SetRange(range);
    }
    void SetValue(int value) override
    {
        // Repeated values are kept as well: a gauge set to 0 twice leaves two zeros, which the
        // redraw test counts on.
        values.push_back(value);
        wxGauge::SetValue(value);
    }
    // Each vector is in call order, but the order between a range call and a value call is not
    // recorded.
    std::vector<int> ranges;
    std::vector<int> values;
};

} // namespace

// Every type is sent once with the same location, then each drawn line is compared with its
// message and sampled at three character positions for colour.
TEST_F(MessagesTest, LinesCarryTimeLocationAndTheColourOfTheirType)
{
    openFrame();
    ASSERT_NE(frame->messageView, nullptr);
    struct Case {
        UsrMsgType type;
        wxColour colour;
    };
    // Info, trace, start and end share the grey of the prefix, so only the other four types can
    // show where the prefix colour stops.
    const Case cases[] = {{umtInfo, {96, 96, 96}},         {umtAction, {0, 0, 128}}, {umtVerification, {0, 128, 0}},
                          {umtTrace, {96, 96, 96}},        {umtWarning, {224, 48, 160}}, {umtError, {255, 0, 0}},
                          {umtStartScript, {96, 96, 96}}, {umtEndProject, {96, 96, 96}}};
    for (const Case& c : cases)
        send(c.type, wxString::Format("type %d", c.type), "/abs/dir/a.vqs", 4);
    // Messages pass through the frame's queue and are drawn by the event loop, so nothing about
    // the text may be checked before the queue is empty.
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));

    const std::vector<wxString> shown = lines();
    ASSERT_EQ(shown.size(), std::size(cases));
    long pos = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Line numbers are sent counting from 0 and shown counting from 1, which is why the 4 sent
        // above reads as (5).
        const wxString prefix = "09:05:03.007 /abs/dir/a.vqs(5) ";
        EXPECT_EQ(shown[i], prefix + wxString::Format("type %d", cases[i].type));
        EXPECT_EQ(colourAt(pos), wxColour(96, 96, 96)) << i;
        // The time takes 12 characters, so offset 12 is the space after it. Together with offset 0
        // this samples the prefix.
        EXPECT_EQ(colourAt(pos + 12), wxColour(96, 96, 96)) << i;
        // The prefix is 31 characters long, so offset 32 is the second character of the message
        // text, clear of the border between the two colours.
        EXPECT_EQ(colourAt(pos + static_cast<long>(prefix.length()) + 1), cases[i].colour) << i;
        // The extra 1 is the line break that lines() drops. The first line has 31 + 6 characters,
        // so the second starts at position 38.
        pos += static_cast<long>(shown[i].length()) + 1;
    }
    saveScreenshot(frame, "MessagesTest.EveryType");
}

TEST_F(MessagesTest, LocationIsRelativeToTheOpenProject)
{
    openFrame();
    openProject({});
    // The part of the path up to the project's directory is left out of the line, and 11 is shown
    // as 12.
    send(umtTrace, "here", wxString((projectDir / "scripts" / "a.vqs").string()), 11);
    // With no file and line -1 the location disappears together with the space after it, leaving a
    // single space between the time and the text.
    send(umtTrace, "nowhere");
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    EXPECT_EQ(lines(), (std::vector<wxString>{"09:05:03.007 scripts/a.vqs(12) here", "09:05:03.007 nowhere"}));
}

TEST_F(MessagesTest, TextWithTwoLineBreaksTakesThreeLinesOfOneMessage)
{
    openFrame();
    send(umtInfo, "before", "/s/a.vqs", 0);
    send(umtError, "one\ntwo\nthree", "/s/b.vqs", 6);
    send(umtInfo, "after", "/s/c.vqs", 0);
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    ASSERT_EQ(lines().size(), 5u);
    EXPECT_EQ(lines()[2], "two");
    EXPECT_EQ(text()->lineToMessage, (std::vector<int>{0, 1, 1, 1, 2}));
    for (long line = 1; line <= 3; ++line)
        EXPECT_EQ(text()->messageAt(line)->text, "one\ntwo\nthree") << line;
    EXPECT_EQ(text()->messageAt(5), nullptr);
    EXPECT_EQ(text()->messageAt(-1), nullptr);
    // The whole message, line breaks included, has its type's colour.
    const long second = static_cast<long>(lines()[0].length()) + 1;
    // One is added for the line break and one more to land on the second character of "two", which
    // shows that the colour carries on past the break.
    EXPECT_EQ(colourAt(second + static_cast<long>(lines()[1].length()) + 2), wxColour(255, 0, 0));
}

// Regression: the window system refused a line with half of a surrogate pair, so that line went
// missing and the list no longer matched its messages.
TEST_F(MessagesTest, TextThatUtf8CannotCarryShowsTheReplacementCharacter)
{
    openFrame();
    // The error below carries code 1 and opens a message box while the queue is drained, so the
    // hook has to be in place before the wait begins.
    MessageBoxAnswer answer;
    // The surrogate range runs from D800 to DFFF. This message uses its first value and the boxed
    // one its last, and neither has a partner to form a character with.
    send(umtTrace, wxString(L"lone[\xd800]"), "/s/a.vqs", 0);
    send(umtTrace, "after", "/s/a.vqs", 1);
    send(umtError, wxString(L"boxed[\xdfff]"), wxEmptyString, -1, 1);
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    // The plain line in the middle shows that the line before it was really added: had it gone
    // missing, "after" would have moved up and its index would no longer fit.
    EXPECT_EQ(lines(), (std::vector<wxString>{L"09:05:03.007 /s/a.vqs(1) lone[\ufffd]",
                                              "09:05:03.007 /s/a.vqs(2) after", L"09:05:03.007 boxed[\ufffd]"}));
    EXPECT_EQ(text()->lineToMessage, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(answer.texts, (std::vector<wxString>{L"boxed[\ufffd]"}));
}

TEST_F(MessagesTest, FiltersAndSwitchesRedrawTheList)
{
    openFrame();
    for (const UsrMsgType type : {umtInfo, umtAction, umtVerification, umtTrace, umtWarning, umtError,
                                  umtStartScript, umtEndProject})
        send(type, type == umtEndProject ? wxString() : wxString::Format("t%d", type));
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    // A first start draws the end of the project too, as a line of its prefix alone.
    ASSERT_EQ(lines().size(), 8u);
    // The end-of-project message was sent with empty text and no location, so its line is the time
    // and the space that follows.
    EXPECT_EQ(lines()[7], "09:05:03.007 ");

    auto* box = dynamic_cast<wxComboBox*>(frame->messageView->FindWindow(ID_MSG_FILTER));
    ASSERT_NE(box, nullptr);
    // The name travels in the event's string and the box's own selection is left alone, so the
    // handler is tested on what the event says.
    const auto choose = [&](const wxString& name) {
        wxCommandEvent event(wxEVT_COMBOBOX, ID_MSG_FILTER);
        event.SetString(name);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    };
    struct Case {
        const char* filter;
        std::vector<wxString> shown;
    };
    // The rows run in order and each starts from the list the row before it left, which is what
    // gives the misspelt "errors only" something to keep. The numbers are the type values, so
    // "Trace+Errors" shows 8 and 32. The end-of-project message, drawn at first, is missing from
    // every row, "All" included.
    const Case cases[] = {
        {"All", {"t1", "t2", "t4", "t8", "t16", "t32", "t64"}},
        {"Trace+Errors", {"t8", "t32"}},
        {"Trace only", {"t8"}},
        {"Errors only", {"t32"}},
        {"errors only", {"t32"}},  // not a filter: nothing changes
        {"All", {"t1", "t2", "t4", "t8", "t16", "t32", "t64"}},
    };
    // Assigning the switches draws nothing by itself. The redraw comes with the first choice of a
    // filter, and from then on a line is its text alone.
    VqMessageViewTextCtrl::showTime = false;
    VqMessageViewTextCtrl::showLocation = false;
    for (const Case& c : cases) {
        choose(c.filter);
        EXPECT_EQ(lines(), c.shown) << c.filter;
    }
    EXPECT_EQ(VqMessageViewTextCtrl::filter, "All");

    // The switches redraw with their prefixes.
    wxCommandEvent check(wxEVT_CHECKBOX, ID_MSG_SHOW_TIME);
    // The event carries 1 for a ticked box. The switch was turned off above, so finding it on
    // afterwards is the work of the handler.
    check.SetInt(1);
    frame->messageView->GetEventHandler()->ProcessEvent(check);
    EXPECT_TRUE(VqMessageViewTextCtrl::showTime);
    EXPECT_EQ(lines().front(), "09:05:03.007 t1");
}

TEST_F(MessagesTest, SettingsRoundTripThroughTheConfiguration)
{
    // No file behind either configuration: a repeated run must not read what this one wrote.
    wxFileConfig config(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    // The name goes through setFilter instead of a plain assignment because the mask has to change
    // along with it.
    VqMessageViewTextCtrl::setFilter("Trace only");
    VqMessageViewTextCtrl::showTime = false;
    VqMessageView::isVisible = false;
    VqMessageView::writeConfig(&config);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(config.Read("/Desktop/Messages/Visible", -1L), 0);

    // Each setting is moved away from what was written, so a value that comes back right can only
    // have come from the configuration.
    VqMessageViewTextCtrl::setFilter("All");
    VqMessageViewTextCtrl::showTime = true;
    VqMessageViewTextCtrl::showLocation = false;
    // The result is the stored visibility, here false, and the filter and the two switches are set
    // on the way.
    EXPECT_FALSE(VqMessageView::readConfig(&config));
    EXPECT_EQ(VqMessageViewTextCtrl::filter, "Trace only");
    // Only the name was stored, so the mask has to be worked out again from it.
    EXPECT_EQ(VqMessageViewTextCtrl::filterMask, umtTrace);
    EXPECT_FALSE(VqMessageViewTextCtrl::showTime);
    EXPECT_TRUE(VqMessageViewTextCtrl::showLocation);

    // An unknown filter and absent switches change nothing; an absent Visible opens the page.
    wxFileConfig other(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    other.Write("/Desktop/Messages/Filter", "Warnings");
    EXPECT_TRUE(VqMessageView::readConfig(&other));
    EXPECT_EQ(VqMessageViewTextCtrl::filter, "Trace only");
    EXPECT_FALSE(VqMessageViewTextCtrl::showTime);
    // With no configuration at all the answer is the same as for an absent Visible.
    EXPECT_TRUE(VqMessageView::readConfig(nullptr));
}

TEST_F(MessagesTest, HiddenPageIsRecreatedOverTheSameMessages)
{
    // The preferences must be on disk before the frame is opened, since they decide which pages it
    // starts with. Breakpoints is hidden too, or the dock would not be empty.
    writePreferences("[Desktop/Messages]\nVisible=0\nFilter=Errors only\nShowTime=0\nShowLocation=0\n"
                     "[Desktop/Breakpoints]\nVisible=0\n");
    openFrame();
    EXPECT_EQ(frame->messageView, nullptr);
    EXPECT_EQ(frame->dockNotebook->GetPageCount(), 0u);
    send(umtError, "kept");
    send(umtTrace, "filtered");
    // This wait works without a page because drained() looks only at the frame's queue and the
    // pending events. text() would go through the null messageView here.
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));

    wxCommandEvent view(wxEVT_MENU, ID_VIEW_MESSAGES);
    frame->GetEventHandler()->ProcessEvent(view);
    ASSERT_NE(frame->messageView, nullptr);
    // The new page may not have its text as soon as it exists, so the test waits for the text and
    // not just for the pointer.
    ASSERT_TRUE(runEventsUntil([this] { return !text()->IsEmpty(); }));
    EXPECT_EQ(lines(), std::vector<wxString>{"kept"});
    EXPECT_TRUE(frame->auiManager.GetPane("dock1").IsShown());

    // Closing the page forgets it; the command makes a new one, and a second command finds it.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, ID_DOCK_NOTEBOOK);
    close.SetSelection(0);
    close.SetEventObject(frame->dockNotebook);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(frame->messageView, nullptr);
    // An event sent by hand runs the handlers but does not make the notebook remove the page. Left
    // in place, it would be counted with the new one further down.
    frame->dockNotebook->DeletePage(0);
    EXPECT_FALSE(VqMessageView::isVisible);
    frame->GetEventHandler()->ProcessEvent(view);
    frame->GetEventHandler()->ProcessEvent(view);
    EXPECT_EQ(frame->dockNotebook->GetPageCount(), 1u);
    ASSERT_TRUE(runEventsUntil([this] { return !text()->IsEmpty(); }));
    EXPECT_EQ(lines(), std::vector<wxString>{"kept"});
}

TEST_F(MessagesTest, LongListRedrawShowsTheGaugeAbove500)
{
    openFrame();
    // The parent window owns the gauge and deletes it. Only the page's pointer is exchanged, so
    // the redraw reports to this one.
    auto* gauge = new RecordingGauge(frame->messageView);
    text()->progressGauge = gauge;
    // Adding straight to the list goes round the queue, so nothing is drawn until refresh() is
    // called and each redraw can be looked at alone.
    for (int i = 0; i < 500; ++i)
        frame->userMessages.add(new VqUserMessage(umtTrace, "m", stamp, wxEmptyString, -1));
    text()->refresh();
    EXPECT_TRUE(gauge->ranges.empty());
    EXPECT_TRUE(gauge->values.empty());
    EXPECT_EQ(text()->lineToMessage.size(), 500u);

    frame->userMessages.add(new VqUserMessage(umtTrace, "m", stamp, wxEmptyString, -1));
    text()->refresh();
    EXPECT_EQ(gauge->ranges, std::vector<int>{501});
    // Progress is reported every 200 messages: for 501 of them that gives 0, 200 and 400, as 600
    // lies past the end. A further 0 comes in front.
    EXPECT_EQ(gauge->values, (std::vector<int>{0, 0, 200, 400}));
    // After the redraw the gauge is hidden and shrunk to nothing, so that it takes up no room on
    // the page.
    EXPECT_FALSE(gauge->IsShown());
    EXPECT_EQ(gauge->GetSize(), wxSize(0, 0));
    EXPECT_EQ(text()->lineToMessage.size(), 501u);
}

// A message box opened while draining ran the next batch in its own loop, and that batch was drawn
// above the one that opened the box.
TEST_F(MessagesTest, BatchDrawnDuringAMessageBoxLandsBelowEveryEarlierMessage)
{
    openFrame();
    openProject({{"many.vqs", L"for (var i = 0; i < 5000; i++) trace(i);"}});
    MessageBoxAnswer answer;
    // Written by the main thread and read by the injector, hence atomic.
    std::atomic<bool> done{false};
    std::thread injector([&done] {
        for (const wchar_t* text : {L"first box", L"second box"}) {
            // The errors should fall into the running script. Testing done as well lets the thread
            // leave this loop when the run has already ended, otherwise the join below could wait
            // forever.
            while (!done && !runner->scriptThread.running())
                std::this_thread::yield();
            // The pause gives the script time to queue traces ahead of the error. The hook keeps a
            // box open for at least 50 milliseconds, so the second error can arrive while the
            // first box is still up.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            send(umtError, text, wxEmptyString, -1, 1);
        }
    });
    // The result is kept and checked only after the join. An assertion that returned from here
    // would destroy a thread not yet joined, and that ends the whole process.
    const bool ended = runProject();
    done = true;
    injector.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));

    EXPECT_EQ(answer.texts, (std::vector<wxString>{"first box", "second box"}));
    const VqUserMessageList& list = frame->userMessages;
    // There are 5000 traces and two errors, and the end-of-project message that runProject waits
    // for makes at least one more.
    ASSERT_GT(list.size(), 5002u);
    // Every message on one line of its own, in list order.
    std::vector<int> expected(list.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i);
    // With one line for each message the map has to be 0, 1, 2 and so on. A batch drawn above an
    // earlier one would break the sequence.
    EXPECT_EQ(text()->lineToMessage, expected);
    VqMessageViewTextCtrl::showTime = false;
    VqMessageViewTextCtrl::showLocation = false;
    text()->refresh();
    const std::vector<wxString> shown = lines();
    ASSERT_EQ(shown.size(), list.size());
    int traces = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], list[i]->text) << i;
        if (list[i]->type == umtTrace) {
            // Only traces advance the counter, so they must run from 0 to 4999 in order wherever
            // the two errors fell between them.
            EXPECT_EQ(list[i]->text, wxString::Format("%d", traces++));
        }
    }
    EXPECT_EQ(traces, 5000);
}

TEST_F(MessagesTest, ClearAllEmptiesTheListThatSaveWrites)
{
    openFrame();
    EXPECT_EQ(frame->messageView->messageText->IsEmpty(), true);
    // The update event is made by hand and handled at once. The handler's verdict is read from the
    // event, and with an empty list it has to be a disabled command.
    wxUpdateUIEvent update(ID_CLEAR_ALL);
    text()->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(update.GetEnabled());

    send(umtError, "gone");
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    wxUpdateUIEvent again(ID_CLEAR_ALL);
    text()->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(again.GetEnabled());
    wxCommandEvent clear(wxEVT_MENU, ID_CLEAR_ALL);
    text()->GetEventHandler()->ProcessEvent(clear);
    EXPECT_TRUE(frame->userMessages.empty());
    EXPECT_TRUE(text()->IsEmpty());

    const wxString path = (projectDir / "after.xml").string();
    // Saving an empty list still succeeds and writes a file that loads, with no nodes in it.
    ASSERT_TRUE(frame->saveMessages(path));
    XmlReport report;
    report.load(path.ToStdWstring());
    EXPECT_EQ(report.errors, 0);
    EXPECT_TRUE(report.nodes.empty());
}

TEST_F(MessagesTest, ContextMenuRows)
{
    openFrame();
    // The menu is built without being shown, and the caller owns it.
    const std::unique_ptr<wxMenu> menu = text()->createContextMenu();
    std::vector<std::pair<int, wxString>> rows;
    for (wxMenuItem* item : menu->GetMenuItems())
        rows.emplace_back(item->GetId(), item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    const std::vector<std::pair<int, wxString>> expected = {
        {wxID_COPY, "&Copy"}, {wxID_SELECTALL, "Select &All"}, {ID_CLEAR_ALL, "C&lear All"},
        {wxID_SEPARATOR, "-"}, {ID_SAVE_OUTPUT, "Save"}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(menu->FindItem(wxID_COPY)->GetBitmap().IsOk());
    EXPECT_FALSE(menu->FindItem(wxID_SELECTALL)->GetBitmap().IsOk());
}

TEST_F(MessagesTest, SavedMessagesReadBackAndFailedWritesShowTheBox)
{
    openFrame();
    openProject({{"a.vqs", L"trace('one'); verify(false, 'bad');"}});
    ASSERT_TRUE(runProject());
    const wxString path = (projectDir / "saved.xml").string();
    ASSERT_TRUE(frame->saveMessages(path));
    XmlReport report;
    report.load(path.ToStdWstring());
    // The failed verify counts as a verification. The trace beside it adds to neither number.
    EXPECT_EQ(report.scripts, 1);
    EXPECT_EQ(report.verifications, 1);

    // A regular file that the first case below uses as if it were a directory.
    std::ofstream(projectDir / "plain") << "x";
    struct Case {
        std::string path;
        const char* reason;
    };
    // The first path cannot be opened at all. The second opens, but the device refuses what is
    // written to it, so a failure after opening is covered too.
    const Case cases[] = {{(projectDir / "plain" / "r.xml").string(), "Not a directory"},
                          {"/dev/full", "No space left on device"}};
    for (const Case& c : cases) {
        // A new hook for each path, so that texts holds the boxes of this path alone.
        MessageBoxAnswer answer;
        EXPECT_FALSE(frame->saveMessages(c.path)) << c.path;
        ASSERT_EQ(answer.texts.size(), 1u) << c.path;
        EXPECT_EQ(answer.texts[0], "Can't save file '" + c.path + "'\n\n" + c.reason) << c.path;
    }
}

TEST_F(MessagesTest, LaunchOnAnotherThreadRestartsTheMessagesOnTheMainThread)
{
    openFrame();
    send(umtTrace, "old");
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    // Set beforehand so that the launch can be seen to clear it.
    frame->execStoppedByUser = true;
    // Joining at once means setState has returned before the checks, while the main thread has not
    // run its event loop in between.
    std::thread([] { runner->setState(VqRunnerBase::stBeforeLaunching); }).join();
    // The list belongs to the main thread: the other thread only asked.
    EXPECT_EQ(frame->userMessages.size(), 1u);
    EXPECT_FALSE(frame->execStoppedByUser);
    // Once events run on the main thread, the request is carried out and both the list and the
    // drawn text become empty.
    ASSERT_TRUE(runEventsUntil([this] { return frame->userMessages.empty() && text()->IsEmpty(); }));
    send(umtTrace, "new");
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    EXPECT_EQ(lines(), std::vector<wxString>{"09:05:03.007 new"});
}

TEST_F(MessagesTest, EndedRunKeepsItsMessagesUntilTheNextStateChange)
{
    openFrame();
    openProject({{"a.vqs", L"trace('one');"}});
    ASSERT_TRUE(runProject());
    // The end of the run only marks the messages for a restart, so they can still be read.
    ASSERT_TRUE(runEventsUntil([this] { return frame->restartMessagesPending.load(); }));
    EXPECT_FALSE(frame->userMessages.empty());
    // Called on the main thread, the change clears the list before it returns. No events are run
    // before the checks.
    runner->setState(VqRunnerBase::stProjectSet);
    EXPECT_TRUE(frame->userMessages.empty());
    EXPECT_TRUE(text()->IsEmpty());
    EXPECT_FALSE(frame->restartMessagesPending);
}

TEST_F(MessagesTest, EscapeWithoutModifiersIsConsumedAndOtherKeysGoOn)
{
    openFrame();
    struct Case {
        int key;
        int modifiers;
        bool passedOn;
    };
    const Case cases[] = {{WXK_ESCAPE, wxMOD_NONE, false}, {WXK_ESCAPE, wxMOD_SHIFT, true},
                          {WXK_ESCAPE, wxMOD_CONTROL, true}, {'A', wxMOD_NONE, true}};
    for (const Case& c : cases) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.SetShiftDown(c.modifiers & wxMOD_SHIFT);
        key.SetControlDown(c.modifiers & wxMOD_CONTROL);
        key.SetEventObject(text());
        TraceLog trace;
        text()->GetEventHandler()->ProcessEvent(key);
        // A skipped event is one the handler passed on, so the plain Escape has to come back
        // unskipped.
        EXPECT_EQ(key.GetSkipped(), c.passedOn) << c.key << " " << c.modifiers;
        // The consumed Escape hands the focus to the current script page.
        EXPECT_EQ(trace.has("VqMainView::viewScript(, -1, -1, 0)"), !c.passedOn) << c.key << " " << c.modifiers;
    }
}

// The mouse itself: the control's own hit test has to find the line under the pointer.
TEST_F(MessagesTest, DoubleClickOnAnyLineOfAPositionedMessageOpensItsScript)
{
    openFrame();
    send(umtInfo, "no location");
    VqUserMessage positioned(umtError, "one\ntwo\nthree", stamp, "/s/b.vqs", 6);
    // send() has no column parameter, so this message is built by hand to get one that differs
    // from the default.
    positioned.col = 4;
    VqMainView::onUserMessage(&positioned);
    send(umtInfo, "after", "/s/c.vqs", 0);
    ASSERT_TRUE(runEventsUntil([this] { return drained(); }));
    ASSERT_EQ(lines().size(), 5u);
    // Consecutive clicks land a few characters apart, so the toolkit never joins them into a triple click.
    struct Case {
        long line;
        long column;
        std::string opened;  // the traced viewScript call, empty when none
    };
    const Case cases[] = {{0, 2, ""},
                          {1, 6, "(/s/b.vqs, 6, 4, 0)"},
                          {2, 0, "(/s/b.vqs, 6, 4, 0)"},
                          {3, 4, "(/s/b.vqs, 6, 4, 0)"},
                          {4, 8, "(/s/c.vqs, 0, 0, 0)"}};
    // Bound handlers run before the control's own: once one has seen the double-click, the control has too.
    const auto doubleClicks = std::make_shared<int>(0);
    text()->Bind(wxEVT_LEFT_DCLICK, [doubleClicks](wxMouseEvent& event) {
        ++*doubleClicks;
        event.Skip();
    });
    wxUIActionSimulator sim;
    // The scripts do not exist: each opening says so in a box.
    MessageBoxAnswer boxes;
    for (const Case& c : cases) {
        const long pos = text()->XYToPosition(c.column, c.line);
        // The page shows less than three lines: the wanted one is scrolled to the top (the control
        // here ignores ShowPosition).
        wxPoint inside;
        // The condition is tried again after each round of events: it scrolls if the line is out
        // of view, measures anew and succeeds once the target point lies inside the control.
        ASSERT_TRUE(runEventsUntil([&] {
            const wxPoint top = text()->PositionToCoords(pos);
            if (top.y < 0 || top.y + text()->GetCharHeight() > text()->GetClientSize().y)
                text()->SetScrollPos(wxVERTICAL, text()->GetScrollPos(wxVERTICAL) + top.y);
            // Two pixels in and half a line down puts the pointer within the character's row
            // instead of on its edge.
            inside = text()->PositionToCoords(pos) + wxPoint(2, text()->GetCharHeight() / 2);
            return wxRect(text()->GetClientSize()).Contains(inside);
        })) << c.line;
        movePointer(text()->ClientToScreen(inside));

        TraceLog trace;
        // The counter runs on over all cases, so each one waits for a rise above its own starting
        // value.
        const int before = *doubleClicks;
        sim.MouseDblClick();
        ASSERT_TRUE(yieldUntil([&] { return *doubleClicks > before; })) << c.line;
        // A case without a call expects an empty list, not a list holding one empty string.
        const std::vector<std::string> expected =
            c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened};
        EXPECT_EQ(viewScriptCalls(trace), expected) << c.line;
    }
}

// The trace took the text's UTF-8 bytes for a wide string and wrote garbage.
TEST_F(MessagesTest, UserMessageTraceCarriesTheTextNotItsBytesReadAsWide)
{
    openFrame();
    TraceLog trace;
    send(umtTrace, L"d\u00e9j\u00e0 vu");
    // The two accented letters take two bytes each in UTF-8: C3 A9 and C3 A0. The failure message
    // tests for an empty trace first, because front() needs at least one line.
    EXPECT_TRUE(trace.has("UM: d\xc3\xa9j\xc3\xa0 vu")) << (trace.lines().empty() ? "" : trace.lines().front());
}
