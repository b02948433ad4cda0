// A test that opens a box it does not answer, or trips a toolkit assertion, fails instead of
// hanging the whole program.
#include "support/gui_environment.h"

#include <gtest/gtest-spi.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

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
