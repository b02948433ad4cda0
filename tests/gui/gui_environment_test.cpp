// A test that opens a box it does not answer, or trips a toolkit assertion, fails instead of
// hanging the whole program; the keys a test types reach the window it gave the keyboard focus.
#include "support/gui_environment.h"

#include <gtest/gtest-spi.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>

TEST(GuiEnvironmentTest, ABoxNobodyAnswersFailsTheTestAndReturns)
{
    EXPECT_NONFATAL_FAILURE(wxMessageBox("Left alone", "Vanquil", wxYES_NO), "a dialog nobody answers: Vanquil");
}

TEST(GuiEnvironmentTest, AnAnsweredDialogStillShows)
{
    wxDialog dialog(nullptr, wxID_ANY, "Answered");
    bool shown = false;
    ModalAnswer<wxDialog> answer([&shown](wxDialog& d) {
        shown = d.IsShown();
        d.EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(shown);
}

TEST(GuiEnvironmentTest, AToolkitAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("the toolkit objects"), "the toolkit objects");
}

// Regression: after the IDE started as a child program had taken keys, the keys later tests typed
// reached no window of theirs. Another program's focus request, as the child's was, comes later than
// the last key this program was given.
TEST(GuiEnvironmentTest, KeysReachTheWindowGivenTheKeyboardFocusAfterAnotherProgramTookIt)
{
    // Made first, as a fixture's is: it hands the display's focus on only when it is made.
    wxUIActionSimulator sim;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Keys", wxPoint(0, 0), wxSize(300, 200));
    auto* text = new wxTextCtrl(frame, wxID_ANY);
    frame->Show();
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other keys", wxPoint(400, 0), wxSize(300, 200));
    auto* otherText = new wxTextCtrl(other, wxID_ANY);
    other->Show();
    ASSERT_TRUE(giveKeyboardFocus(otherText));
    sim.Text("o");
    ASSERT_TRUE(yieldUntil([otherText] { return otherText->GetValue() == "o"; }));
    ASSERT_EQ(std::system("xdotool search --name '^Other keys$' windowfocus --sync"), 0);
    ASSERT_TRUE(giveKeyboardFocus(text));
    sim.Text("typed");
    EXPECT_TRUE(yieldUntil([text] { return text->GetValue() == "typed"; })) << text->GetValue().utf8_string();
    EXPECT_EQ(otherText->GetValue(), "o");
    other->Destroy();
    frame->Destroy();
    runPendingEvents();
}
