// The main frame's caption, which follows the open project and the runner, and its About command.
#include "ide/vqmainview.h"

#include "ide/vqmiscdlg.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqversion.h"

#include <wx/thread.h>

namespace {

// The word the caption shows for a runner state; null for the states before a launch.
const wchar_t* stateWord(int state)
{
    // The three executing states share one word, so stepping and running show the same title. A
    // state without a case gives null, and captionText then leaves out the parentheses.
    switch (state) {
    case VqRunnerBase::stLaunched:
        return L"Waiting for Agent";
    case VqRunnerBase::stPrepareToRun:
        return L"Preparing to Run";
    case VqRunnerBase::stConnectedIdle:
        return L"Ready";
    case VqRunnerBase::stRunning:
    case VqRunnerBase::stSteppingInto:
    case VqRunnerBase::stSteppingOver:
        return L"Running";
    case VqRunnerBase::stBreak:
        return L"Debugging";
    case VqRunnerBase::stRecordingSent:
        return L"Preparing to Record";
    case VqRunnerBase::stRecordingReady:
        return L"Recording";
    default:
        return nullptr;
    }
}

} // namespace

wxString VqMainView::captionText(const VqProject* project, int runnerState, bool haveRunner)
{
    wxString caption;
    if (project) {
        caption = project->name;
        // haveRunner is tested first, so the state counts only when a runner exists. A project
        // "Demo" in stBreak gives "Demo (Debugging) - " before the product name; with no word it
        // gives "Demo - ".
        if (const wchar_t* word = haveRunner ? stateWord(runnerState) : nullptr)
            caption << wxS(" (") << word << wxS(")");
        caption << wxS(" - ");
    }
    caption << wxS("Halvorn Vanquil ") << VQ_VERSION_MAJOR;
    return caption;
}

void VqMainView::refreshCaption()
{
    // The title belongs to the GUI thread. Any other thread posts an event and returns;
    // OnRefreshCaption then calls back here, so the title shows the state at handling time.
    if (!wxIsMainThread()) {
        wxCommandEvent event(VQ_REFRESH_CAPTION, 1);
        postToMainView(event);
        return;
    }
    SetTitle(captionText(project, runner ? runner->getState() : 0, runner != nullptr));
}

void VqMainView::OnRefreshCaption(wxCommandEvent&)
{
    refreshCaption();
}

void VqMainView::OnAbout(wxCommandEvent&)
{
    // ShowModal only hides the dialog when it ends, so Destroy must follow.
    auto* about = new VqaAboutDlg(this);
    about->CentreOnParent(wxBOTH);
    about->ShowModal();
    about->Destroy();
}
