// The new-version dialog and the main frame's notice of a new version.
#include "ide/vqconfig.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "main_view_fixture.h"
#include "support/launch_stubs.h"

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests the dialog that offers a newer build and the main frame's answer to an update event, both
// fed with records from one helper. The button tests block in ShowModal while a ModalAnswer
// created beforehand presses a button, then check the return value and its effects. The frame
// tests deliver the event synchronously and count how often the dialog came up. The ignored build
// number lives both in the preferences and in the config, so tests that depend on it set or reset
// it first.
VqUpdateInfo* offer(int32_t build, const wxString& url = wxS("http://example.invalid/get?a=1&b=2"))
{
    auto* info = new VqUpdateInfo;
    info->ver_major = 3;
    info->ver_minor = 8;
    info->build_num = build;
    info->url = url;
    info->message = wxS("Faster & <b>better</b>");
    return info;
}

void clickButton(wxDialog& dialog, int id)
{
    // The event goes straight to the dialog's handler, which has finished by the time this
    // returns, so no mouse or event loop is needed.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(event);
}

int32_t storedIgnoreUpTo()
{
    // Reads the config entry, not the preference in memory, so a test can tell that a change was
    // also stored. The fallback -1 equals no build number used here.
    return readInt(*openConfig(), L"Updates/IgnoreUpToBuildNum", -1);
}

class UpdateNoticeTest : public MainViewTest {
protected:
    // The notice as the update check delivers it; whether the frame took the record.
    bool notify(int32_t build)
    {
        wxCommandEvent event(VQ_UPDATE_NOTIFY, 1);
        event.SetInt(VqCheckForUpdate::crNewVersion);
        event.SetClientData(offer(build));
        frame->GetEventHandler()->ProcessEvent(event);
        // The handler has already run here. It shows that it took over the raw record by clearing
        // the client data.
        return event.GetClientData() == nullptr;
    }
};

} // namespace

TEST(UpdateDialog, ShowsTheOfferAsPlainText)
{
    std::unique_ptr<VqUpdateInfo> info(offer(3590));
    VqUpdateDlg dialog(nullptr, info.get());
    // The record is destroyed before the dialog is shown, so the texts and buttons checked below
    // must not depend on it after construction.
    info.reset();
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Vanquil update");
    std::vector<wxString> texts;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text->GetLabelText());
    // GetLabelText strips mnemonic ampersands, so a single & survives only if the message was
    // escaped for the label. The tags must appear literally, not as markup.
    EXPECT_EQ(texts,
              (std::vector<wxString>{"New Vanquil version 3.8 build 3590 available!", "Faster & <b>better</b>"}));
    auto* go = dynamic_cast<wxButton*>(dialog.FindWindow(VqUpdateDlg::ID_GO));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(dialog.GetDefaultItem(), go);
    EXPECT_EQ(go->GetLabel(), "&Go to site");
    EXPECT_EQ(dialog.FindWindow(VqUpdateDlg::ID_REMIND)->GetLabel(), "&Remind me later");
    EXPECT_EQ(dialog.FindWindow(VqUpdateDlg::ID_NOT_INTERESTED)->GetLabel(), "&Not interested in this update");
    saveScreenshot(&dialog, "UpdateDialog.ShowsTheOfferAsPlainText");
}

TEST(UpdateDialog, ButtonsEndAndStoreTheIgnoredBuild)
{
    struct Case {
        int button;
        int result;
        int32_t ignored;
    };
    // From a stored 3585, reminding goes back to 3582 and declining goes up to the offered 3590.
    // Both differ from the start, so an unchanged value cannot pass.
    const Case cases[] = {
        {VqUpdateDlg::ID_REMIND, 1, 3582},
        {VqUpdateDlg::ID_NOT_INTERESTED, 0, 3590},
    };
    for (const Case& c : cases) {
        setUpdateIgnoreUpToBuildNum(3585);
        std::unique_ptr<VqUpdateInfo> info(offer(3590));
        VqUpdateDlg dialog(nullptr, info.get());
        ModalAnswer<VqUpdateDlg> answer([&c](VqUpdateDlg& d) { clickButton(d, c.button); });
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.button;
        EXPECT_EQ(prefs.ignoreUpToBuildNum, c.ignored) << c.button;
        EXPECT_EQ(storedIgnoreUpTo(), c.ignored) << c.button;
    }
}

// The site opens in the default browser with the address as one argument, only for http and https.
TEST(UpdateDialog, GoToSiteOpensOnlyWebAddresses)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is compared without regard to letter case, and it must start the address: a
    // leading dash is refused.
    const Case cases[] = {
        {"http://example.invalid/get?a=1&b=2 x", true},
        {"HTTPS://example.invalid/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://example.invalid/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LaunchStubs stubs;
        std::unique_ptr<VqUpdateInfo> info(offer(3590, c.url));
        VqUpdateDlg dialog(nullptr, info.get());
        ModalAnswer<VqUpdateDlg> answer([](VqUpdateDlg& d) { clickButton(d, VqUpdateDlg::ID_GO); });
        EXPECT_EQ(dialog.ShowModal(), 0) << c.url;
        if (c.opens) {
            // The browser runs outside the dialog's call, so its start has to be awaited.
            ASSERT_TRUE(runEventsUntil([&stubs] { return stubs.runOf("defaultbrowser").has_value(); })) << c.url;
            EXPECT_EQ(stubs.runOf("defaultbrowser")->args, std::vector<std::wstring>{wxString(c.url).ToStdWstring()});
        } else {
            EXPECT_TRUE(stubs.stubsRun().empty()) << c.url;
        }
    }
}

TEST_F(UpdateNoticeTest, BuildNotAboveTheIgnoredOneShowsNothing)
{
    writePreferences("");
    openFrame();
    setUpdateIgnoreUpToBuildNum(3590);
    ModalAnswer<VqUpdateDlg> answer([](VqUpdateDlg& d) { d.EndModal(0); });
    // The limit is inclusive: 3590 itself stays hidden and 3591 is the first build shown. The
    // frame takes the record even when it shows nothing.
    for (const int32_t build : {3582, 3589, 3590})
        EXPECT_TRUE(notify(build)) << build;
    EXPECT_EQ(answer.calls, 0);
    EXPECT_TRUE(notify(3591));
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(UpdateNoticeTest, NotInterestedHidesThatBuildUntilRemindLater)
{
    writePreferences("");
    openFrame();
    resetUpdateIgnoreUpToBuildNum();
    {
        // Scoped so that the declining answer is gone before the reminding one is installed.
        ModalAnswer<VqUpdateDlg> decline([](VqUpdateDlg& d) { clickButton(d, VqUpdateDlg::ID_NOT_INTERESTED); });
        notify(3600);
        notify(3600);
        EXPECT_EQ(decline.calls, 1);
    }
    ModalAnswer<VqUpdateDlg> remind([](VqUpdateDlg& d) { clickButton(d, VqUpdateDlg::ID_REMIND); });
    // 3601 lies above the declined 3600 and is shown; reminding lowers the limit to 3582, so 3600
    // is shown again, which makes two calls.
    notify(3601);
    EXPECT_EQ(storedIgnoreUpTo(), 3582);
    notify(3600);
    EXPECT_EQ(remind.calls, 2);
}
