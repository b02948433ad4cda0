#pragma once
// A main frame as the runner's front end: small projects run in it, their scripts open in editor
// pages, and the message boxes a run raises are answered at once.
#include "gui/messages_fixture.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "vqs/vqsrti.h"

#include <utility>
#include <vector>

// Answers message boxes with one reply, keeping what the last one asked, its caption and style: at once,
// or as a user who reads the box first, once a modal loop has run the events queued before it.
class BoxReply : public wxModalDialogHook {
public:
    enum When { atOnce, afterQueuedEvents };
    explicit BoxReply(int reply, When when = atOnce) : reply(reply), when(when) { Register(); }
    ~BoxReply() override { Unregister(); }
    wxString asked;
    long style = 0;
    int count = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        asked = box->GetMessage() + "|" + box->GetTitle();
        style = box->GetMessageDialogStyle();
        ++count;
        if (when == afterQueuedEvents)
            runQueuedEventsInAModalLoop();
        return reply;
    }
    void Exit(wxDialog*) override {}

private:
    int reply;
    When when;
};

class RunTest : public MessagesTest {
protected:
    void SetUp() override
    {
        // Scripts here use the built-in classes, as the program registers them at its start.
        static const bool registered = (Omrel::VQS::vqsRegisterAllClasses(), true);
        (void)registered;
        MessagesTest::SetUp();
        openFrame();
    }
    void TearDown() override
    {
        if (runner->scriptThread.running())
            runner->stop(VqRunnerBase::sfStop);
        MessagesTest::TearDown();
    }

    // An editor page over a file, selected, as the documents open them, but without giving the script
    // engine its text: only a run's preparation does.
    VqScriptView* addEditor(const wxString& path)
    {
        auto* view = new VqScriptView(frame->scriptNotebook, &frame->breakpointManager);
        view->updateInfoData = frame;
        view->updateInfoCallback = &VqMainView::OnScriptViewUpdateInfo;
        view->refreshPreferences();
        wxString text;
        EXPECT_TRUE(view->LoadFromFile(path, text)) << path;
        frame->scriptNotebook->AddPage(view, wxFileName(path).GetFullName(), true);
        runPendingEvents();
        return view;
    }

    // Stops the scripts and waits for their thread to go; a stopped run reports no end of project.
    static void stopRun()
    {
        runner->stop(VqRunnerBase::sfStop);
        EXPECT_TRUE(runEventsUntil([] { return !runner->scriptThread.running(); }, std::chrono::seconds(120)));
    }

    // Waits until a debugging run breaks; false when it ended instead.
    static bool waitForBreak()
    {
        const bool settled = runEventsUntil([] {
            return runner->getState() == VqRunnerBase::stBreak || !runner->scriptThread.running();
        }, std::chrono::seconds(120));
        return settled && runner->getState() == VqRunnerBase::stBreak;
    }

    // Where the run stands at its break, as the break stored it: the file and the statement's offset.
    std::pair<wxString, int> breakPosition() const
    {
        std::pair<wxString, int> at{wxString(), -1};
        EXPECT_TRUE(frame->debugPosition.peek(at.first, at.second));
        return at;
    }

    // Starts the run with the command and continues it with Run Tests from every break until the
    // project has ended; the statements it broke on.
    std::vector<int> breaksOfRun(int startCommand)
    {
        std::vector<int> offsets;
        command(startCommand);
        while (waitForBreak()) {
            offsets.push_back(breakPosition().second);
            command(ID_RUN_TESTS);
        }
        EXPECT_TRUE(waitForProjectEnd());
        return offsets;
    }

    // The texts of the run's Trace messages, in order.
    std::vector<wxString> traces() const
    {
        std::vector<wxString> out;
        for (const VqUserMessage* message : frame->userMessages)
            if (message->type == umtTrace)
                out.push_back(message->text);
        return out;
    }

    wxString scriptPath(const std::string& name) const { return (projectDir / "scripts" / name).string(); }

    void command(int id) { sendMenuCommand(frame, id); }
    bool enabled(int id) { return menuCommandEnabled(frame, id); }
};
