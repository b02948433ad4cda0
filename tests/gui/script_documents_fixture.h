#pragma once
// A main frame whose script pages the tests open, save and close, with the message boxes and file
// dialogs they raise answered in order and recorded.
#include "ide/vqmiscdlg.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "main_view_fixture.h"
#include "support/temp_dir.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

// Answers the modal dialogs in order: a message box with its button, a file dialog with a path
// (OK) or without one (Cancel), the question box with the index of a button. Each dialog shown is
// recorded as "message", for a file dialog as "message|proposed file name", for the question box as
// "message|default button". An answer's action runs first, while the dialog is up, as events
// delivered before the user answers. A dialog beyond the answers fails the test and is cancelled.
class DialogAnswers : public wxModalDialogHook {
public:
    struct Answer {
        int id;
        wxString path = wxString();
        std::function<void()> before = nullptr;
    };
    explicit DialogAnswers(std::deque<Answer> answers = {}) : answers(std::move(answers)) { Register(); }
    ~DialogAnswers() override
    {
        Unregister();
        EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
    }
    std::vector<wxString> shown;
    std::vector<wxString> captions;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The native file dialog enters twice: once as a file dialog, once as a dialog.
        if (dialog == pendingFile)
            return wxID_NONE;
        auto* file = dynamic_cast<wxFileDialog*>(dialog);
        if (file)
            shown.push_back(file->GetMessage() + "|" + file->GetFilename());
        else if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            shown.push_back(box->GetMessage());
        else if (auto* question = dynamic_cast<VqModalDlg*>(dialog))
            shown.push_back(questionText(*question));
        else
            shown.push_back(dialog->GetTitle());
        captions.push_back(dialog->GetTitle());
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << shown.back();
            return wxID_CANCEL;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        if (answer.before)
            answer.before();
        if (!file || answer.path.empty())
            return answer.id;
        // The native file dialog takes a name only once shown, and under Xvfb keeps the current
        // folder: the tests work there. It is confirmed once it tells the path back.
        pendingFile = file;
        answeredDialog() = file;
        file->CallAfter([file, answer] { file->SetPath(answer.path); });
        confirmWhenSet(file, answer, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == pendingFile)
            pendingFile = nullptr;
    }

private:
    static wxString questionText(VqModalDlg& question)
    {
        wxString text;
        for (wxWindow* child : question.GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                text = label->GetLabelText();
        auto* button = dynamic_cast<wxButton*>(question.GetDefaultItem());
        return text + "|" + (button ? button->GetLabel() : wxString());
    }

    static void confirmWhenSet(wxFileDialog* file, const Answer& answer, std::chrono::steady_clock::time_point deadline)
    {
        file->CallAfter([file, answer, deadline] {
            if (file->GetPath() == answer.path || std::chrono::steady_clock::now() > deadline)
                file->EndModal(answer.id);
            else
                confirmWhenSet(file, answer, deadline);
        });
    }

    std::deque<Answer> answers;
    wxDialog* pendingFile = nullptr;
};

// A script of exactly this many bytes: a statement, then lines of comment.
inline std::string scriptOfBytes(size_t bytes)
{
    std::string text = "var last = 1;\n";
    const std::string line = "// " + std::string(60, 'x') + "\n";
    while (text.size() + line.size() <= bytes)
        text += line;
    text.append(bytes - text.size(), ' ');
    return text;
}

class ScriptDocumentsTest : public MainViewTest {
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        writePreferences("");
        editPrefs = EditorPreferences{};
        openFrame();
        std::filesystem::current_path(dir.path);
    }

    // A file of the test's folder with these bytes; its absolute path.
    wxString writeFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = dir.path / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string fileBytes(const wxString& path) { return readFile(path.ToStdString()); }

    VqScriptView* open(const wxString& path)
    {
        VqScriptView* view = frame->openScriptView(path, false);
        EXPECT_NE(view, nullptr) << path;
        runPendingEvents();
        return view;
    }
    // Sends a menu command to the frame as the menu does.
    void command(int id)
    {
        sendMenuCommand(frame, id);
        runPendingEvents();
    }

    size_t pageCount() const { return frame->scriptNotebook->GetPageCount(); }
    wxString caption(VqScriptView* view) const
    {
        return frame->scriptNotebook->GetPageText(static_cast<size_t>(frame->scriptNotebook->GetPageIndex(view)));
    }
    std::vector<wxString> captions() const
    {
        std::vector<wxString> texts;
        for (size_t i = 0; i < pageCount(); ++i)
            texts.push_back(frame->scriptNotebook->GetPageText(i));
        return texts;
    }
    std::vector<wxString> recentScripts() const
    {
        std::vector<wxString> paths;
        for (size_t i = 0; i < frame->recentScripts.GetCount(); ++i)
            paths.push_back(frame->recentScripts.GetHistoryFile(i));
        return paths;
    }
    // The breakpoints of a script as line and enabled state.
    std::vector<std::pair<int, bool>> breakpoints(const wxString& name) const
    {
        std::vector<std::pair<int, bool>> found;
        for (int i = 0; i < frame->breakpointManager.getBpCount(name); ++i) {
            int line;
            bool enabled, valid;
            frame->breakpointManager.getBp(name, i, line, enabled, valid);
            found.emplace_back(line, enabled);
        }
        return found;
    }

    TempDir dir;
};
