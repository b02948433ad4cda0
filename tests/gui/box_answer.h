/*
 * Hooks into modal dialogs for its own lifetime, so a message box opened meanwhile returns the
 * fixed answer instead of showing, and its text is kept, in order of opening, for the test to
 * compare.
 */
#pragma once

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

// Answers every message box with one answer and keeps their texts.
class BoxAnswer : public wxModalDialogHook {
public:
    explicit BoxAnswer(int answer) : answer(answer) { Register(); }
    ~BoxAnswer() override { Unregister(); }
    std::vector<std::string> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        // wxID_NONE lets any other dialog show as usual.
        if (!box)
            return wxID_NONE;
        texts.push_back(box->GetMessage().ToStdString(wxConvUTF8));
        return answer;
    }
    void Exit(wxDialog*) override {}

private:
    int answer;
};
