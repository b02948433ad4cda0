// The Preferences dialog's "Check for update now" against a local HTTP server.
#include "ide/vqconfig.h"
#include "ide/vqoptionsdlg.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "support/gui_environment.h"
#include "support/http_server.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <fstream>
#include <string>

namespace {

// Major and minor stay at 3.8, so the build number alone decides whether the reply counts as new.
std::string newBuildReply(int build)
{
    return HttpServer::ok("<root><latest_version ver_major=\"3\" ver_minor=\"8\" build_num=\"" + std::to_string(build) +
                          "\" url=\"http://example.invalid/\"/></root>");
}

class OptionsUpdateTest : public ::testing::Test {
protected:
    // Also runs after a failed assertion. The test's local server is already gone by then, so the
    // Host entry naming its port is blanked for whatever reads the preferences next.
    void TearDown() override
    {
        deleteUpdateThread();
        writeConfig("");
    }
    static void writeConfig(const std::string& host)
    {
        // The threshold of 3600 lies above the 3590 that the tests serve. An empty host leaves
        // "Host=" without a value.
        writePreferencesFile("[Updates]\nAutoCheckEnable=0\nIgnoreUpToBuildNum=3600\nHost=" + host + "\n");
    }
    static std::string local(const HttpServer& server) { return "127.0.0.1:" + std::to_string(server.port); }

    // ProcessEvent runs the handler before it returns, so a caller can check the button's state
    // right after the click without pumping events.
    void clickCheck(VqOptionsDlg& d)
    {
        wxCommandEvent event(wxEVT_BUTTON, VqOptionsDlg::ID_CHECK_UPDATE);
        event.SetEventObject(d.checkUpdateButton);
        d.checkUpdateButton->GetEventHandler()->ProcessEvent(event);
    }

    // A failed wait still ends the dialog, so that the test goes on.
    static void giveUp(VqOptionsDlg& d)
    {
        ADD_FAILURE() << "waited in vain";
        // Without this the modal loop inside execute() would keep running and the test would hang.
        d.EndModal(wxID_CANCEL);
    }
};

} // namespace

// The button offers a build that the automatic check would hide; Remind me later ticks the
// automatic check in the dialog, and Cancel then leaves the stored one off.
TEST_F(OptionsUpdateTest, ButtonOffersTheNewBuildAndRemindTicksAutomaticChecks)
{
    // The reply is held back until release(), which keeps the "Connecting to" state in place long
    // enough to be checked.
    HttpServer server(newBuildReply(3590), true);
    writeConfig(local(server));
    loadPreferences(prefs, editPrefs);
    ASSERT_EQ(prefs.ignoreUpToBuildNum, 3600);
    const std::string today = wxDateTime::Today().Format("%Y-%m-%d").ToStdString();
    const wxDateTime now = wxDateTime::Today();
    // The day is put in by number because %d would pad it: the fifth reads "5" here, not "05".
    const std::string todayLong = "Last checked: " + now.Format("%a, ").ToStdString() +
                                  std::to_string(now.GetDay()) + now.Format(" %B %Y").ToStdString();
    int offered = 0;
    // Both answers must be in place before execute(), which blocks until the dialog ends.
    ModalAnswer<VqUpdateDlg> remind([&offered](VqUpdateDlg& d) {
        ++offered;
        wxCommandEvent event(wxEVT_BUTTON, VqUpdateDlg::ID_REMIND);
        d.GetEventHandler()->ProcessEvent(event);
    });
    ModalAnswer<VqOptionsDlg> answer([&](VqOptionsDlg& d) {
        EXPECT_FALSE(d.intervalSpin->IsEnabled());
        clickCheck(d);
        EXPECT_FALSE(d.checkUpdateButton->IsEnabled());
        if (!runEventsUntil([&] { return d.updateStatusText->GetLabel().StartsWith("Connecting to"); }))
            return giveUp(d);
        EXPECT_FALSE(d.checkUpdateButton->IsEnabled());
        EXPECT_EQ(d.updateStatusText->GetLabel(), "Connecting to http://" + local(server) + "/vanquil");
        server.release();
        // The offer alone is not the end of the check; the button being enabled again is, and only
        // then are the labels final.
        if (!runEventsUntil([&] { return offered == 1 && d.checkUpdateButton->IsEnabled(); }))
            return giveUp(d);
        EXPECT_EQ(d.updateStatusText->GetLabel(), "New Vanquil version 3.8 build 3590 available!");
        EXPECT_TRUE(d.autoUpdateCheck->GetValue());
        EXPECT_TRUE(d.intervalSpin->IsEnabled());
        EXPECT_EQ(d.lastCheckText->GetLabel().ToStdString(), todayLong);
        d.EndModal(wxID_CANCEL);
    });
    VqOptionsDlg dialog(nullptr, wxArrayString());
    EXPECT_FALSE(dialog.execute(prefs, editPrefs));
    EXPECT_FALSE(prefs.autoCheckEnable);
    // The default is the opposite of the expected value, so a missing entry fails too.
    EXPECT_FALSE(readFlag(*openConfig(), L"Updates/AutoCheckEnable", true));
    // The 3600 from the file has given way even though the dialog was cancelled, and build 3590
    // now lies above the threshold.
    EXPECT_EQ(prefs.ignoreUpToBuildNum, 3582);
    EXPECT_EQ(readText(*openConfig(), L"Updates/LastCheckDate", wxEmptyString), today);
}

// Without a configured service the check ends at once, and the button can be pressed again.
TEST_F(OptionsUpdateTest, NoHostEndsWithInvalidUrl)
{
    writeConfig("");
    prefs.lastCheckDate.clear();
    ModalAnswer<VqOptionsDlg> answer([this](VqOptionsDlg& d) {
        clickCheck(d);
        if (!runEventsUntil([&d] { return d.checkUpdateButton->IsEnabled(); }))
            return giveUp(d);
        EXPECT_EQ(d.updateStatusText->GetLabel(), "Invalid URL http:///vanquil");
        // A check that fails this way records no date.
        EXPECT_EQ(d.lastCheckText->GetLabel(), "Last checked: Never");
        // Only the screenshot needs this page in front; the index counts from zero.
        d.notebook->SetSelection(4);
        saveScreenshot(&d, "OptionsDialog.NoHostEndsWithInvalidUrl");
        d.EndModal(wxID_CANCEL);
    });
    VqOptionsDlg dialog(nullptr, wxArrayString());
    dialog.execute(prefs, editPrefs);
}

// The dialog closes while the check waits for its answer: the rest goes nowhere, the date is kept.
TEST_F(OptionsUpdateTest, ClosingTheDialogDropsTheRest)
{
    HttpServer server(newBuildReply(3590), true);
    writeConfig(local(server));
    loadPreferences(prefs, editPrefs);
    prefs.lastCheckDate.clear();
    int offered = 0;
    ModalAnswer<VqUpdateDlg> counted([&offered](VqUpdateDlg& d) {
        ++offered;
        // An offer that did appear must still be closed, or its modal loop would block the test
        // before the count is compared.
        d.EndModal(0);
    });
    {
        ModalAnswer<VqOptionsDlg> answer([&](VqOptionsDlg& d) {
            clickCheck(d);
            if (!runEventsUntil([&d] { return d.updateStatusText->GetLabel().StartsWith("Connecting to"); }))
                return giveUp(d);
            d.Close();
        });
        // Declared inside the block so that the dialog is destroyed before the server releases its
        // reply.
        VqOptionsDlg dialog(nullptr, wxArrayString());
        EXPECT_FALSE(dialog.execute(prefs, editPrefs));
    }
    server.release();
    const wxString today = wxDateTime::Today().Format("%Y-%m-%d");
    // The date was cleared above, so today's value can only come from this check. Waiting for it
    // also shows that the reply was handled, without which the zero offers below would prove
    // nothing.
    EXPECT_TRUE(runEventsUntil([&today] { return prefs.lastCheckDate == today; }));
    EXPECT_EQ(offered, 0);
}
