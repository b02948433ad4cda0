// The page held to the bound of a script file: text that would take it past is not inserted, an action
// refused in part is taken back whole, and the user is told once.
#include "ide/vqscriptview.h"
#include "vqs/vqsfilebytes.h"

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

namespace {

wxString boundNotice()
{
    return wxString::Format(wxS("Nothing was inserted: a script holds at most %d MB of text as UTF-8."),
                            static_cast<int>(Omrel::VQS::maxScriptFileBytes / Omrel::VQS::mebibyte));
}

} // namespace

bool VqScriptView::ProcessEvent(wxEvent& event)
{
    // The notifications of an action's own edits come as events too: they belong to it.
    if (!actions.empty())
        return wxStyledTextCtrl::ProcessEvent(event);
    bool handled = false;
    editAsOneAction([&] { handled = wxStyledTextCtrl::ProcessEvent(event); });
    return handled;
}

bool VqScriptView::editAsOneAction(const std::function<void()>& edit)
{
    actions.emplace_back();
    // A command of the action may close the page: its end is then nobody's.
    const wxWeakRef<VqScriptView> page(this);
    try {
        edit();
    } catch (...) {
        if (page)
            endAction();
        throw;
    }
    if (!page)
        return true;
    const bool refused = actions.back().refusals > 0;
    endAction();
    return !refused;
}

void VqScriptView::holdToBound(int insertedBytes)
{
    // The page's text is UTF-8, as its file is.
    if (static_cast<size_t>(GetLength()) + static_cast<size_t>(insertedBytes) <= Omrel::VQS::maxScriptFileBytes)
        return;
    ChangeInsertion(0, wxString());
    // An empty insertion would still leave an undo step, and a page saved as it was would count as modified.
    SetReadOnly(true);
    insertionRefused = true;
    if (actions.empty())
        tellBoundRefusal(true);
    else
        ++actions.back().refusals;
}

void VqScriptView::noteActionModification(int type)
{
    if (actions.empty() || rollingBack)
        return;
    Action& action = actions.back();
    if (type & (wxSTC_MOD_BEFOREINSERT | wxSTC_MOD_BEFOREDELETE)) {
        if (!action.marksBefore)
            action.marksBefore = currentMarks();
        return;
    }
    if (!(type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)))
        return;
    if (action.modifications++ == 0)
        action.firstBeganStep = (type & wxSTC_STARTACTION) != 0;
    if (type & wxSTC_STARTACTION)
        ++action.stepsBegun;
}

int VqScriptView::pendingReports() const
{
    int count = 0;
    for (const Action& action : actions)
        count += static_cast<int>(action.reports.size());
    return count;
}

void VqScriptView::endAction()
{
    Action action = std::move(actions.back());
    actions.pop_back();
    const bool refused = action.refusals > 0;
    // Changes that share an undo step with earlier edits cannot be taken back alone: they fitted, and stay.
    if (refused && action.modifications > 0 && action.firstBeganStep) {
        rollBack(action);
        action.reports.clear();
        // Steps noted for edits that are now never reported.
        const int lastSerial = reportedEdits + pendingReports();
        std::erase_if(marksBeforeSteps, [lastSerial](const auto& step) { return step.first > lastSerial; });
    }
    if (!actions.empty()) {
        Action& outer = actions.back();
        outer.reports.insert(outer.reports.end(), action.reports.begin(), action.reports.end());
        outer.analyse = outer.analyse || action.analyse;
        outer.refusedWithin = outer.refusedWithin || refused || action.refusedWithin;
        return;
    }
    for (const ReportedEdit& edit : action.reports)
        postEdit(edit);
    if (action.analyse)
        analyse();
    if (refused || action.refusedWithin)
        tellBoundRefusal(true);
    else if (action.modifications > 0)
        tellBoundRefusal(false);
}

void VqScriptView::rollBack(const Action& action)
{
    rollingBack = true;
    for (int step = 0; step < action.stepsBegun && CanUndo(); ++step)
        Undo();
    rollingBack = false;
    if (action.marksBefore)
        putBackMarks(*action.marksBefore);
}

void VqScriptView::tellBoundRefusal(bool refused)
{
    if (!refused && !boundNoticeShown)
        return;
    boundNoticeShown = refused;
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(refused ? boundNotice() : wxString(), 0);
}

void VqScriptView::OnAutoCompSelection(wxStyledTextEvent& event)
{
    // The list replaces the word typed so far, and the rest of it: told before anything of it goes.
    const int removed = WordEndPosition(GetCurrentPos(), true) - event.GetPosition();
    const size_t inserted = event.GetText().utf8_str().length();
    if (static_cast<size_t>(GetLength() - removed) + inserted <= Omrel::VQS::maxScriptFileBytes)
        return;
    AutoCompCancel();
    if (actions.empty())
        tellBoundRefusal(true);
    else
        actions.back().refusedWithin = true;
}
