// The Breakpoints page over the main frame's breakpoint manager: rows, images, the selection kept by
// id, enable, disable and remove with their announcements, navigation and the desktop setting.
#include "ide/vqbp.h"
#include "ide/vqbpview.h"
#include "main_view_fixture.h"
#include "vqs/vqssourceprovider.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <map>

namespace {

using Omrel::VQS::vqsSourceProvider;

// One call of the list's view callback, with its arguments. The line is zero-based, as in the
// manager; an empty path with line -1 is the call Escape makes.
struct Shown {
    wxString path;
    int line;
    bool reload;
};

// The page sits in a frame of its own but works on the main frame's manager, so a command sent to
// the list changes that manager and the announcements come back through the main frame. A test
// that changes the manager directly calls refresh() itself, then runs the pending events and
// clears the counts, so that only the command under test is counted.
class BreakpointViewTest : public MainViewTest {
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        openFrame();
        // Each announcement reaches the frame as one event; counted there, then handled as usual.
        frame->Bind(VQ_REFRESH_BP_EVT, [this](wxCommandEvent& event) {
            // The event's string is the script's path, so the counts are kept by file.
            ++announced[event.GetString().ToStdString()];
            event.Skip();
        });
        pageFrame = new wxFrame(nullptr, wxID_ANY, wxS("Breakpoints"), wxPoint(0, 520), wxSize(360, 200));
        page = new VqBreakpointView(pageFrame, &manager());
        list = page->listView;
        list->viewScriptUserData = frame;
        // The callback below captures nothing and finds the running test through this static
        // pointer.
        current = this;
        list->viewScriptCallBack = [](wxObject*, const wxString& path, int line, bool reload) {
            current->shown.push_back({path, line, reload});
        };
        pageFrame->Show();
        runPendingEvents();
    }
    void TearDown() override
    {
        // The overridden texts are held by a global provider and would otherwise outlast this
        // test.
        for (const std::wstring& name : cached)
            vqsSourceProvider.discardFileContent(name);
        // Destroy() only schedules a top-level window for deletion. The events are run before the
        // base class tears down, because the page was given the address of a manager that lives
        // inside the main frame.
        pageFrame->Destroy();
        runPendingEvents();
        MainViewTest::TearDown();
    }

    VqBreakpointManager& manager() { return frame->breakpointManager; }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> texts;
        for (long i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItemText(i).ToStdString());
        return texts;
    }
    int image(long row) const
    {
        wxListItem item;
        // GetItem() looks up the row by this id and fills in what the mask asks for.
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        EXPECT_TRUE(list->GetItem(item));
        return item.GetImage();
    }
    void select(const std::vector<long>& selected)
    {
        // Clearing every row first makes the result exactly the given rows; an empty list leaves
        // nothing selected.
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (const long i : selected)
            list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    std::vector<long> selection() const
    {
        std::vector<long> out;
        // Starting from -1 includes row 0, and the search gives -1 after the last selected row, so
        // the rows come out in ascending order.
        for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            out.push_back(i);
        return out;
    }
    void command(int id)
    {
        // Sent as a menu choice would be. The pending events are run afterwards so that queued
        // announcements are counted before the test looks.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
        runPendingEvents();
    }
    bool updateEnables(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    }
    // A script text the manager's analysis reads, under a name of this test.
    wxString script(const std::string& name, const std::wstring& text)
    {
        // No such file is needed on disk: the provider hands out the text given here, and the path
        // is noted for TearDown() to discard.
        const std::wstring path = L"/bpview/" + wxString(name).ToStdWstring();
        vqsSourceProvider.overrideFileContent(path, text);
        cached.push_back(path);
        return path;
    }

    static inline BreakpointViewTest* current = nullptr;
    wxFrame* pageFrame = nullptr;
    VqBreakpointView* page = nullptr;
    VqBreakpointListView* list = nullptr;
    std::map<std::string, int> announced;
    std::vector<Shown> shown;
    std::vector<std::wstring> cached;
};

TEST_F(BreakpointViewTest, RowsNameFileAndOneBasedLineGroupedByScriptWithTheirImages)
{
    const wxString login = script("login.vqs", L"a = 1;\n\nb = 2;\n");
    const wxString other = "/elsewhere/other.vqs";
    ASSERT_TRUE(manager().addBp(other, 11));
    ASSERT_TRUE(manager().addBp(login, 2));
    ASSERT_TRUE(manager().addBp(login, 1));
    ASSERT_TRUE(manager().addBp(login, 0));
    ASSERT_TRUE(manager().addBp(other, 3));
    ASSERT_TRUE(manager().enableBp(login, 2, false));
    // Only login.vqs is analysed, so the rows of other.vqs show the image from before analysis.
    manager().calcPositions(login);
    list->refresh();
    EXPECT_EQ(rows(), (std::vector<std::string>{"other.vqs, line 4", "other.vqs, line 12", "login.vqs, line 1",
                                               "login.vqs, line 2", "login.vqs, line 3"}));
    EXPECT_EQ(image(0), 0) << "enabled, not yet analysed";
    EXPECT_EQ(image(2), 0) << "enabled on a statement";
    EXPECT_EQ(image(3), 2) << "enabled on an empty line";
    EXPECT_EQ(image(4), 1) << "disabled";
    list->SetColumnWidth(0, 300);
    saveScreenshot(pageFrame, "breakpoints_page");
}

TEST_F(BreakpointViewTest, TheSelectionFollowsIdsOverARefreshThatMovedLines)
{
    const wxString file = "/bpview/moved.vqs";
    for (const int line : {1, 5, 9})
        ASSERT_TRUE(manager().addBp(file, line));
    list->refresh();
    select({1, 2});
    ASSERT_TRUE(manager().addLines(file, 0, 3));
    ASSERT_TRUE(manager().removeBp(file, 4));
    list->refresh();
    EXPECT_EQ(rows(), (std::vector<std::string>{"moved.vqs, line 9", "moved.vqs, line 13"}));
    EXPECT_EQ(selection(), (std::vector<long>{0, 1}));
}

TEST_F(BreakpointViewTest, EnablingAndDisablingTheSelectionAnnounceOnlyWhatChanged)
{
    const wxString a = "/bpview/a.vqs";
    const wxString b = "/bpview/b.vqs";
    ASSERT_TRUE(manager().addBp(a, 1));
    ASSERT_TRUE(manager().addBp(a, 2));
    ASSERT_TRUE(manager().addBp(b, 1));
    list->refresh();
    runPendingEvents();
    announced.clear();
    select({0, 1, 2});
    EXPECT_FALSE(updateEnables(ID_ENABLE_BREAKPOINT));
    EXPECT_TRUE(updateEnables(ID_DISABLE_BREAKPOINT));
    command(ID_ENABLE_BREAKPOINT);
    EXPECT_TRUE(announced.empty()) << "every breakpoint was already enabled";

    // Row 1 is the second breakpoint of a.vqs and row 2 the one of b.vqs, so each file is
    // announced once.
    select({1, 2});
    command(ID_DISABLE_BREAKPOINT);
    EXPECT_EQ(announced, (std::map<std::string, int>{{"/bpview/a.vqs", 1}, {"/bpview/b.vqs", 1}}));
    EXPECT_EQ(image(0), 0);
    EXPECT_EQ(image(1), 1);
    EXPECT_EQ(image(2), 1);
    bool enabled = true;
    bool valid = false;
    ASSERT_TRUE(manager().getBp(b, 1, enabled, valid));
    EXPECT_FALSE(enabled);
    // One enabled and one disabled row: each command has something to change, so both are offered.
    select({0, 1});
    EXPECT_TRUE(updateEnables(ID_ENABLE_BREAKPOINT));
    EXPECT_TRUE(updateEnables(ID_DISABLE_BREAKPOINT));
}

// Also: the list control's own count of selected rows keeps counting deleted rows.
TEST_F(BreakpointViewTest, RemovingRowsOfTwoFilesAnnouncesEachOnce)
{
    const wxString a = "/bpview/a.vqs";
    const wxString b = "/bpview/b.vqs";
    for (const int line : {1, 2, 3})
        ASSERT_TRUE(manager().addBp(a, line));
    ASSERT_TRUE(manager().addBp(b, 7));
    ASSERT_TRUE(manager().addBp(b, 8));
    list->refresh();
    runPendingEvents();
    announced.clear();
    select({0, 1, 3, 4});
    command(wxID_CLEAR);
    EXPECT_EQ(rows(), std::vector<std::string>{"a.vqs, line 4"});
    EXPECT_EQ(announced, (std::map<std::string, int>{{"/bpview/a.vqs", 1}, {"/bpview/b.vqs", 1}}));
    EXPECT_EQ(manager().getBpCount(a), 1);
    EXPECT_EQ(manager().getBpCount(b), 0);
    select({});
    EXPECT_FALSE(updateEnables(ID_REMOVE_BREAKPOINT));
}

// A row whose breakpoint went meanwhile: enable leaves its image, removal drops it silently.
TEST_F(BreakpointViewTest, ARowWhoseBreakpointIsGoneIsLeftAloneAndRemovedSilently)
{
    const wxString a = "/bpview/a.vqs";
    ASSERT_TRUE(manager().addBp(a, 1));
    ASSERT_TRUE(manager().enableBp(a, 1, false));
    list->refresh();
    // Removed behind the list's back and without a refresh, so the row stays with its disabled
    // image.
    ASSERT_TRUE(manager().removeBp(a, 1));
    runPendingEvents();
    announced.clear();
    select({0});
    EXPECT_FALSE(updateEnables(ID_ENABLE_BREAKPOINT));
    // Sent although the command is greyed, since an event processed directly does not ask for the
    // enabled state first.
    command(ID_ENABLE_BREAKPOINT);
    EXPECT_EQ(image(0), 1);
    command(ID_REMOVE_BREAKPOINT);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(announced.empty());
}

TEST_F(BreakpointViewTest, ActivationShowsTheLineAndEscapeWithoutModifiersGivesTheFocusBack)
{
    ASSERT_TRUE(manager().addBp("/bpview/go.vqs", 11));
    list->refresh();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.m_itemIndex = 0;
    list->GetEventHandler()->ProcessEvent(activated);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].path, "/bpview/go.vqs");
    EXPECT_EQ(shown[0].line, 11);
    EXPECT_FALSE(shown[0].reload);

    const struct {
        int modifiers;
        bool focusBack;
    } cases[] = {{wxMOD_NONE, true}, {wxMOD_SHIFT, false}, {wxMOD_CONTROL, false}, {wxMOD_ALT, false},
                 {wxMOD_META, false}};
    // Each case sets at most one modifier, so a failure names the one that was handled wrongly.
    for (const auto& c : cases) {
        shown.clear();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        key.SetShiftDown(c.modifiers & wxMOD_SHIFT);
        key.SetControlDown(c.modifiers & wxMOD_CONTROL);
        key.SetAltDown(c.modifiers & wxMOD_ALT);
        key.SetMetaDown(c.modifiers & wxMOD_META);
        key.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(key);
        EXPECT_EQ(shown.size(), c.focusBack ? 1u : 0u) << "modifiers " << c.modifiers;
        if (c.focusBack) {
            EXPECT_TRUE(shown[0].path.empty());
            EXPECT_EQ(shown[0].line, -1);
        }
    }
}

TEST_F(BreakpointViewTest, TheContextMenuOffersTheListsCommandsThenTheManagersAndGreysTheEditCommands)
{
    const std::unique_ptr<wxMenu> menu = list->createContextMenu();
    std::vector<std::pair<int, std::string>> items;
    for (const wxMenuItem* item : menu->GetMenuItems())
        items.emplace_back(item->GetId(), item->GetItemLabel().ToStdString());
    // Plain numbers pin the ids themselves: renumbering the constants fails here.
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{6060, "&Enable"}, {6061, "&Disable"},
                                                               {6062, "&Remove"}, {wxID_SEPARATOR, ""},
                                                               {6063, "Enable All"}, {6064, "Disable All"},
                                                               {6065, "Remove All"}}));
    // The casts give the braced list a single element type.
    for (const int id : {int(wxID_UNDO), int(wxID_COPY), int(wxID_SELECTALL), int(ID_CLEAR_ALL)})
        EXPECT_FALSE(updateEnables(id)) << id;
}

// Needs no frame, as the setting is read and written through static members.
TEST(BreakpointViewConfig, TheDesktopSettingDecidesWhetherThePageIsMade)
{
    EXPECT_TRUE(VqBreakpointView::readConfig(nullptr));
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty);
    EXPECT_TRUE(VqBreakpointView::readConfig(&config)) << "shown by default";
    config.Write("/Desktop/Breakpoints/Visible", 0L);
    EXPECT_FALSE(VqBreakpointView::readConfig(&config));
    // Reading also stores the result in the static flag, which is what writing saves. Setting it
    // to true below also leaves later tests with the default.
    EXPECT_FALSE(VqBreakpointView::isVisible);
    VqBreakpointView::isVisible = true;
    VqBreakpointView::writeConfig(&config);
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(config.ReadLong("/Desktop/Breakpoints/Visible", -1), 1);
}

} // namespace
