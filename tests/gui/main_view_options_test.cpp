// The main frame's Preferences and Project Options commands.
#include "ide/vqconfig.h"
#include "ide/vqoptionsdlg.h"
#include "ide/vqnotebook.h"
#include "ide/vqprojectoptionsdlg.h"
#include "ide/vqscriptview.h"
#include "main_view_fixture.h"

#include <wx/fileconf.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace {

// Sends the main frame its options commands as menu events and checks what each dialog leaves in
// memory, in the preferences file and in the open editors. A test writes the preferences first,
// then opens the frame, then sets up a ModalAnswer, which must exist before the command because
// the dialog runs inside that call.
void command(VqMainView* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

// Opens the preferences anew, so the result is what the file holds, not what editPrefs holds. The
// -1 matches none of the sizes used here.
int32_t storedTabSize()
{
    return readInt(*openConfig(), L"Editor/TabSize", -1);
}

} // namespace

// The dialog starts from the file, not from what memory held; only OK writes the file.
TEST_F(MainViewTest, PreferencesStartFromTheFileAndOnlyOkSavesThem)
{
    for (const bool ok : {false, true}) {
        writePreferences("[Editor]\nTabSize=3\n");
        openFrame();
        // 9 exists in memory only. The dialog must show the file's 3, and after Cancel memory
        // holds 3 as well, not 9.
        editPrefs.tabSize = 9;
        int shown = -1;
        ModalAnswer<VqOptionsDlg> answer([&shown, ok](VqOptionsDlg& d) {
            shown = d.tabSizeSpin->GetValue();
            d.tabSizeSpin->SetValue(5);
            d.EndModal(ok ? wxID_OK : wxID_CANCEL);
        });
        command(frame, wxID_PREFERENCES);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(editPrefs.tabSize, ok ? 5 : 3);
        EXPECT_EQ(storedTabSize(), ok ? 5 : 3);
        closeFrame();
    }
}

TEST_F(MainViewTest, ProjectOptionsNeedAProject)
{
    writePreferences("");
    openFrame();
    ModalAnswer<VqProjectOptionsDlg> answer([](VqProjectOptionsDlg& d) {
        d.appUrlText->ChangeValue("app.html");
        d.EndModal(wxID_OK);
    });
    command(frame, ID_PROJECT_OPTIONS);
    EXPECT_EQ(answer.calls, 0);
    frame->project = new VqProject;
    frame->project->create();
    command(frame, ID_PROJECT_OPTIONS);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(frame->project->options()->launchParam(), "app.html");
}

namespace {

// Changed preferences reach the editors that are open; a cancelled dialog leaves them alone.
TEST_F(MainViewTest, PreferencesReachEveryOpenEditor)
{
    writePreferences("[Editor]\nTabSize=3\n");
    openFrame();
    std::vector<VqScriptView*> views;
    for (const char* name : {"one.vqs", "two.vqs"}) {
        views.push_back(new VqScriptView(frame->scriptNotebook, &frame->breakpointManager));
        frame->scriptNotebook->AddPage(views.back(), name, true);
    }
    // Cancel goes first: after an OK the editors would already be 6 wide, and a Cancel that
    // changed them could not be told apart.
    for (const bool ok : {false, true}) {
        ModalAnswer<VqOptionsDlg> answer([ok](VqOptionsDlg& d) {
            d.tabSizeSpin->SetValue(6);
            d.EndModal(ok ? wxID_OK : wxID_CANCEL);
        });
        command(frame, wxID_PREFERENCES);
        for (VqScriptView* view : views)
            EXPECT_EQ(view->GetTabWidth() == 6, ok);
    }
}

} // namespace
