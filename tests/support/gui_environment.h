#pragma once
// Every test of a GUI test program runs inside a GUI application object on the X display that
// xvfb-run gives, with HOME, the XDG folders and the data folder in a temporary folder, automatic
// update checks off, and the one runner the windows read. Helpers let queued events run with a
// deadline, answer modal dialogs from inside their own loop or after a modal loop ran the queued
// events, and save screenshots. A dialog no test answers and a toolkit assertion fail the test
// instead of waiting for a user who never comes.
#include "support/patience.h"
#include "support/preferences_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The dialog a ModalAnswer took on last: the guard below lets it show.
inline wxDialog*& answeredDialog()
{
    static wxDialog* dialog = nullptr;
    return dialog;
}

// Registered first, so asked last: every hook a test registers has had its say.
class UnansweredDialogGuard : public wxModalDialogHook {
public:
    UnansweredDialogGuard() { Register(); }
    ~UnansweredDialogGuard() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dialog == answeredDialog())
            return wxID_NONE;
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text << ": " << box->GetMessage();
        ADD_FAILURE() << "a dialog nobody answers: " << text.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::make_unique<TempDir>();
        setenv("HOME", home->path.c_str(), 1);
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            setenv(name, (home->path / name).c_str(), 1);
        setenv("VANQUIL_DATA_DIR", (home->path / "data").c_str(), 1);
        writePreferencesFile("[Updates]\nAutoCheckEnable=0\n");
        wxApp::SetInstance(new App);
        static int argc = 1;
        static char name[] = "vqide_tests";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no X display: run under xvfb-run -a";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxSetAssertHandler(failOnAssert);
        guard = std::make_unique<UnansweredDialogGuard>();
    }
    void TearDown() override
    {
        guard.reset();
        wxTheApp->OnExit();
        wxEntryCleanup();
        home.reset();
    }

    static std::filesystem::path homeDir() { return std::getenv("HOME"); }

private:
    class App : public wxApp {
    public:
        bool OnInit() override { return true; }
    };

    static void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                             const wxString& message)
    {
        // Two of the toolkit's own checks trip on its races, not on ours: its child-exit signal handler
        // writes its wake-up byte without a lock (two children ending at once, their signals taken on two
        // threads, leave two bytes, both read), and a clipboard answer still on its way when a test's
        // window went comes back to a clipboard request that is no longer the current one.
        if ((file.EndsWith("wakeuppipe.cpp") && function == "OnReadWaiting") ||
            (file.EndsWith("clipbrd.cpp") && function == "OnDone"))
            return;
        ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << function.utf8_string() << ": "
                                              << condition.utf8_string() << " " << message.utf8_string();
    }

    std::unique_ptr<TempDir> home;
    std::unique_ptr<UnansweredDialogGuard> guard;
};

// Lets queued events run until the condition holds; false when the deadline passed first.
inline bool runEventsUntil(const std::function<bool()>& condition,
                           std::chrono::seconds deadline = testPatience)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // One step at a time: another thread may keep the queues from ever running dry.
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
}

// As runEventsUntil, through the toolkit's whole loop: simulated input and WebKit's loads and
// script calls arrive only so.
inline bool yieldUntil(const std::function<bool()>& condition,
                       std::chrono::seconds deadline = testPatience)
{
    return runEventsUntil([&condition] {
        wxTheApp->Yield(true);
        return condition();
    }, deadline);
}

inline void runPendingEvents()
{
    runEventsUntil([] { return !wxTheApp->Pending() && !wxTheApp->HasPendingEvents(); });
}

// Runs a modal loop of the toolkit, as a dialog does while it waits for its user, until the events
// queued so far, and those they queue in turn, have run: a handler queued before a question is
// handled while the question is open, as it is for a user. The loop may be entered again from an
// event it handles; each ends at an idle moment of its own.
inline void runQueuedEventsInAModalLoop()
{
    wxWindowDisabler modal;
    wxGUIEventLoop loop;
    const auto onIdle = [&loop](wxIdleEvent& event) {
        event.Skip();
        if (wxEventLoopBase::GetActive() == &loop && loop.IsRunning() && !wxTheApp->HasPendingEvents())
            loop.Exit();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    wxWakeUpIdle();
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
}

// Makes the window the one that real key presses reach. With no window manager the display's focus
// stays where a program last set it, and a request that carries this program's last input time, as the
// toolkit's own do, is ignored once another program took the focus later: the IDE started as a child
// program, given keys by a test, did. So the top-level window takes it as of now, found by a title
// of its own for the moment.
inline bool giveKeyboardFocus(wxWindow* window)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (top) {
        static int taken = 0;
        const wxString title = top->GetTitle();
        const wxString unique = wxString::Format("keyboard focus %ld.%d", static_cast<long>(getpid()), ++taken);
        top->SetTitle(unique);
        wxTheApp->Yield(true);
        const std::string command = "timeout 20 xdotool search --sync --name '^" + unique.ToStdString() +
                                    "$' windowfocus --sync > /dev/null";
        const bool focused = std::system(command.c_str()) == 0;
        top->SetTitle(title);
        if (!focused)
            return false;
    }
    window->SetFocus();
    return yieldUntil([top, window] { return (!top || top->IsActive()) && wxWindow::FindFocus() == window; });
}

// Sends a menu command to the window, as its menus do.
inline void sendMenuCommand(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// Whether the window's update handlers enable the command.
inline bool menuCommandEnabled(wxWindow* target, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event) && event.GetSetEnabled() && event.GetEnabled();
}

// Answers the next modal dialog of type D: the action runs inside the dialog's modal loop, once
// the dialog is shown, and must end it.
template <class D>
class ModalAnswer : public wxModalDialogHook {
public:
    explicit ModalAnswer(std::function<void(D&)> action) : action(std::move(action)) { Register(); }
    ~ModalAnswer() override { Unregister(); }
    int calls = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++calls;
        if (auto* d = dynamic_cast<D*>(dialog)) {
            answeredDialog() = dialog;
            dialog->CallAfter([this, d] { action(*d); });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(D&)> action;
};

// Saves what the display shows in the rectangle as a PNG file.
inline bool captureScreen(const wxRect& r, const std::string& path)
{
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// Saves what the display shows of the window as build/screenshots/<name>.png, once the window
// has been drawn. Without raising it, the popups over it (a completion list, a call tip) stay in view.
inline void saveScreenshot(wxWindow* window, const std::string& name, bool raise = true)
{
    bool painted = false;
    const auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    // A frame's client area is all children: any drawn part counts. A popup among them (a call tip)
    // may go while the window is drawn.
    std::vector<wxWeakRef<wxWindow>> parts = {window};
    for (size_t i = 0; i < parts.size(); ++i)
        for (wxWindow* child : parts[i]->GetChildren())
            parts.emplace_back(child);
    for (wxWindow* part : parts)
        part->Bind(wxEVT_PAINT, onPaint);
    if (raise)
        window->Raise();
    window->Refresh();
    EXPECT_TRUE(runEventsUntil([&painted] {
        wxTheApp->Yield(true);
        return painted;
    })) << name << " was never drawn";
    for (wxWindow* part : parts)
        if (part)
            part->Unbind(wxEVT_PAINT, onPaint);
    // The children draw after their parent.
    runEventsUntil([] { return !wxTheApp->Yield(true) || !wxTheApp->Pending(); });
    // A run as another user names a folder of its own that it may write.
    const char* folderSet = std::getenv("VANQUIL_SCREENSHOTS");
    const std::filesystem::path folder = folderSet && *folderSet ? folderSet : VANQUIL_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    EXPECT_TRUE(captureScreen(window->GetScreenRect(), path.string())) << path;
}
