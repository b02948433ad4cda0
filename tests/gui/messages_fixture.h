#pragma once
// A main frame whose tests send user messages, run small projects of their own and answer the
// message boxes a run opens.
#include "gui/main_view_fixture.h"
#include "ide/resultsview.h"
#include "ide/vqmessageview.h"
#include "support/pointer.h"
#include "support/trace_log.h"
#include "vqprojectdp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <vector>

// The time every sent message carries.
inline const Omrel::DateTime::GDateTime stamp(2026, 3, 4, 9, 5, 3, 7);

// The scripts the frame was asked to show, as traced "(path, line, column, reload)".
inline std::vector<std::string> viewScriptCalls(const TraceLog& trace)
{
    const std::string entry = "VqMainView::viewScript";
    std::vector<std::string> calls;
    for (const std::string& line : trace.lines())
        if (line.rfind(entry, 0) == 0)
            calls.push_back(line.substr(entry.size()));
    return calls;
}

// WebKit draws in its own process, well after the page has loaded: until then the view's place
// on the display is one flat colour.
inline bool showsMoreThanOneColour(wxWindow* window)
{
    const TempDir dir;
    const std::string path = (dir / "view.png").string();
    wxImage image;
    if (!captureScreen(window->GetScreenRect(), path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return false;
    const unsigned char* const data = image.GetData();
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()) * 3;
    for (size_t i = 3; i < bytes; ++i)
        if (data[i] != data[i % 3])
            return true;
    return false;
}

// Answers every message box after letting the queued events run, as a user who reads it late.
class MessageBoxAnswer : public wxModalDialogHook {
public:
    explicit MessageBoxAnswer(int reply = wxID_OK) : reply(reply) { Register(); }
    ~MessageBoxAnswer() override { Unregister(); }
    std::vector<wxString> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        texts.push_back(box->GetMessage());
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        runEventsUntil([until] { return std::chrono::steady_clock::now() > until; });
        return reply;
    }
    void Exit(wxDialog*) override {}

private:
    int reply;
};

class MessagesTest : public MainViewTest {
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        writePreferences("");
        // These tests end projects to see their messages, not a results page.
        prefs.showResultsOnTestComplete = false;
        VqMessageViewTextCtrl::filter = "All";
        VqMessageViewTextCtrl::filterMask = static_cast<int>(0xFFFFFFFF);
        VqMessageViewTextCtrl::showTime = true;
        VqMessageViewTextCtrl::showLocation = true;
    }
    void TearDown() override
    {
        pointer.goHome();
        runner->setProject(nullptr);
        MainViewTest::TearDown();
    }

    static void send(UsrMsgType type, const wxString& text, const wxString& file = wxEmptyString, int line = -1,
                     int code = 0)
    {
        VqUserMessage message(type, text, stamp, file, line);
        message.code = code;
        VqMainView::onUserMessage(&message);
    }

    VqMessageViewTextCtrl* text() const { return frame->messageView->messageText; }

    std::vector<wxString> lines() const
    {
        std::vector<wxString> out;
        const wxString value = text()->GetValue();
        for (const wxString& line : wxSplit(value, '\n', 0))
            out.push_back(line);
        if (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    }

    wxColour colourAt(long pos) const
    {
        wxTextAttr attr;
        EXPECT_TRUE(text()->GetStyle(pos, attr)) << pos;
        return attr.GetTextColour();
    }

    bool drained() { return frame->userMessageQueue.count == 0 && !wxTheApp->HasPendingEvents(); }

    // A project of its own, opened in the frame and given to the runner.
    void openProject(const std::vector<std::pair<std::string, std::wstring>>& scripts)
    {
        auto* project = new VqProject;
        project->create();
        std::filesystem::create_directories(projectDir / "scripts");
        for (const auto& [name, body] : scripts) {
            std::ofstream(projectDir / "scripts" / name) << wxString(body).ToUTF8().data();
            project->getRootNode().addScript(wxFileName((projectDir / "scripts" / name).string()));
        }
        ASSERT_TRUE(project->save((projectDir / "p.vqp").string()));
        project->options()->waitForAgent(false);
        project->options()->launchBrowser(false);
        project->options()->closeBrowser(false);
        frame->project = project;
        frame->projectDP = new VqProjectDPBase(project);
        runner->setProject(frame->projectDP);
    }

    // started runs once the run is under way, its launch done.
    bool runProject(const std::function<void()>& started = {})
    {
        runner->run();
        if (started)
            started();
        return waitForProjectEnd();
    }

    // The run is over once its end-of-project message is drawn and the script thread is gone.
    bool waitForProjectEnd()
    {
        return runEventsUntil([this] {
            const VqUserMessageList& list = frame->userMessages;
            const bool ended = std::any_of(list.begin(), list.end(),
                                           [](const VqUserMessage* m) { return m->type == umtEndProject; });
            return ended && !runner->scriptThread.running() && drained();
        }, std::chrono::seconds(120));
    }

    // What the results page shows as text, once it shows the wanted text; empty when it never did.
    wxString pageTextOnceItShows(const wxString& wanted)
    {
        wxString text;
        yieldUntil([&] {
            if (!frame->resultsView || frame->resultsView->IsBusy())
                return false;
            return frame->resultsView->RunScript(wxS("document.body.innerText"), &text) && text.Contains(wanted);
        });
        return text;
    }

    void movePointer(const wxPoint& at) { pointer.moveTo(at); }

    PointerMoves pointer;
    TempDir projectDir;
};

