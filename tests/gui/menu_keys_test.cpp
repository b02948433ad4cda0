// Keys pressed in the main window as the user presses them: the accelerators the menus name act,
// and items whose labels name none take none from the toolkit, in the menu bar or the editor's menu.
#include "ide/vqbpview.h"
#include "ide/vqmessageview.h"
#include "ide/vqprojectview.h"
#include "script_documents_fixture.h"

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace {

// Whether the toolkit's widget of the item holds an accelerator, which it then shows and obeys. The
// toolkit's item knows only the one its label names, so this asks the widget library itself.
bool toolkitAccelerator(const wxMenuItem* item)
{
    using ListClosures = void* (*)(void* widget);
    using FreeList = void (*)(void* list);
    const auto list = reinterpret_cast<ListClosures>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
    const auto freeList = reinterpret_cast<FreeList>(dlsym(RTLD_DEFAULT, "g_list_free"));
    EXPECT_TRUE(list && freeList);
    if (!list || !freeList)
        return false;
    void* closures = list(item->GetMenuItem());
    freeList(closures);
    return closures != nullptr;
}

class MenuKeysTest : public ScriptDocumentsTest {
protected:
    void SetUp() override
    {
        ScriptDocumentsTest::SetUp();
        view = open(writeFile("k.vqs", "text\n"));
        // Recorded only, so that Close and Exit leave the page and the frame for the next key.
        for (const int id : {int(wxID_NEW), int(wxID_CLOSE), int(wxID_EXIT), int(wxID_SAVEAS), int(ID_SAVE_ALL)})
            frame->Bind(wxEVT_MENU, [seen = commands](wxCommandEvent& event) { seen->push_back(event.GetId()); }, id);
        ASSERT_TRUE(giveKeyboardFocus(view)) << "no keyboard focus";
    }

    void press(int key, int modifiers)
    {
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
    }

    // Ctrl+N, which the File menu names, as the last key: once it has acted, every key before it has.
    std::vector<int> commandsUpToCtrlN()
    {
        press('N', wxMOD_CONTROL);
        EXPECT_TRUE(runEventsUntil([this] {
            wxTheApp->Yield(true);
            return !commands->empty() && commands->back() == wxID_NEW;
        }));
        return *commands;
    }

    VqScriptView* view = nullptr;
    std::shared_ptr<std::vector<int>> commands = std::make_shared<std::vector<int>>();
    wxUIActionSimulator sim;
};

TEST_F(MenuKeysTest, OnlyTheAcceleratorsTheMenusNameAct)
{
    press('W', wxMOD_CONTROL);
    press('Q', wxMOD_CONTROL);
    // Save As names none; Save All names Ctrl+Shift+S.
    press('S', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(commandsUpToCtrlN(), (std::vector<int>{ID_SAVE_ALL, wxID_NEW}));
    EXPECT_EQ(view->GetText(), "text\n") << "a command key typed into the text";
}

// What each item shows beside its label is what the toolkit's widget holds as its accelerators: in
// the menu bar and in every context menu.
TEST_F(MenuKeysTest, ItemsShowOnlyTheAcceleratorsTheirLabelsName)
{
    ASSERT_TRUE(frame->messageView && frame->breakpointView);
    const std::unique_ptr<wxMenu> contextMenus[] = {
        view->buildContextMenu(), frame->messageView->messageText->createContextMenu(),
        frame->breakpointView->listView->createContextMenu(),
        frame->projectView->tree->createContextMenu(VqProjectNode())};
    std::vector<wxMenu*> menus;
    for (const std::unique_ptr<wxMenu>& menu : contextMenus)
        menus.push_back(menu.get());
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        menus.push_back(frame->GetMenuBar()->GetMenu(i));
    int named = 0;
    for (wxMenu* menu : menus)
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator() || item->IsSubMenu())
                continue;
            const bool inLabel = item->GetItemLabel().Contains('\t');
            named += inLabel;
            EXPECT_EQ(toolkitAccelerator(item), inLabel) << item->GetItemLabel() << " (" << item->GetId() << ")";
        }
    EXPECT_EQ(named, 20) << "the menus' own accelerators are all there";

    // As the user sees the page's menu.
    bool shot = false;
    view->CallAfter([this, &shot] {
        saveScreenshot(frame, "MenuKeysTest.ItemsShowOnlyTheAcceleratorsTheirLabelsName", false);
        press(WXK_ESCAPE, wxMOD_NONE);
        shot = true;
    });
    view->ShowContextMenu(wxPoint(20, 20));
    EXPECT_TRUE(runEventsUntil([&shot] {
        wxTheApp->Yield(true);
        return shot;
    }));
}

} // namespace
