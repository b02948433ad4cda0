#pragma once
// A test front end: a runner with its Flex/AIR module on a small project in a temporary folder,
// recording every user message and state change, and a main loop pumped until a condition holds.

#include "runner/flexmodule.h"
#include "runner/vqrunner.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqprojectoptions.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct SeenMessage {
    UsrMsgType type;
    std::wstring text;
    std::wstring file;
    int line;
    int code;
};

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() : RunnerTest(new VqRunnerBase) {}
    // made: the runner under test, owned by the fixture from here on.
    explicit RunnerTest(VqRunnerBase* made) : workingDir(std::filesystem::current_path())
    {
        runner = made;
        runner->modules.push_back(new VqRunnerFlex);
        runner->init();
        runner->userMessageCallback = [this](const VqUserMessage* m) {
            std::lock_guard lock(mutex);
            messages.push_back({m->type, m->text.ToStdWstring(), m->fileName.ToStdWstring(), m->line, m->code});
        };
        runner->stateChangeCallback = [this] {
            std::lock_guard lock(mutex);
            states.push_back(runner->getState());
        };
        project.create();
        options().waitForAgent(false);
        options().launchBrowser(false);
        options().closeBrowser(false);
        options().acceptConnectionAlways(false);
    }
    ~RunnerTest() override
    {
        runner->setProject(nullptr);
        delete runner;
        runner = nullptr;
        // A launch made the project folder the working folder; it goes with the test.
        std::filesystem::current_path(workingDir);
    }

    VqProjectOptions& options() { return *project.options(); }

    // A script file in the project folder, appended to the project's root group.
    void addScript(const std::string& name, const std::wstring& text)
    {
        writeScript(name, text);
        project.getRootNode().addScript(wxFileName((dir / name).string()));
    }
    void writeScript(const std::string& name, const std::wstring& text)
    {
        std::ofstream(dir / name) << wxString(text).ToUTF8().data();
    }
    // Saves the project and gives it to the runner.
    void setProject()
    {
        ASSERT_TRUE(project.save((dir / "test.vqp").string()));
        runner->setProject(&provider);
    }

    static constexpr int patienceMs = static_cast<int>(std::chrono::milliseconds(testPatience).count());

    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = patienceMs)
    {
        wxEventLoopActivator activate(&loop);
        return ::pumpUntil(done, std::chrono::milliseconds(timeoutMs));
    }
    void pumpFor(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000);
    }
    // Handles the events queued so far (a script-end event, say) and those they queue in turn.
    bool handleQueuedEvents()
    {
        return pumpUntil([] { return !wxAppConsole::GetInstance()->HasPendingEvents(); });
    }
    bool waitForState(VqRunnerBase::State s, int timeoutMs = patienceMs)
    {
        return pumpUntil([&] { return runner->getState() == s; }, timeoutMs);
    }
    // Runs until the run is over: the runner back at the project-set state with no script thread.
    bool runToEnd(int timeoutMs = patienceMs)
    {
        return pumpUntil(
            [&] { return runner->getState() <= VqRunnerBase::stProjectSet && !runner->scriptThread.running(); },
            timeoutMs);
    }

    std::vector<SeenMessage> seen()
    {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::vector<std::wstring> texts(int typeMask = ~0)
    {
        std::vector<std::wstring> out;
        for (const SeenMessage& m : seen())
            if (m.type & typeMask)
                out.push_back(m.text);
        return out;
    }
    bool hasText(const std::wstring& text)
    {
        for (const SeenMessage& m : seen())
            if (m.text == text)
                return true;
        return false;
    }
    std::vector<int> seenStates()
    {
        std::lock_guard lock(mutex);
        return states;
    }

    std::filesystem::path workingDir;
    TempDir dir;
    VqProject project;
    VqProjectDPBase provider{&project};
    wxConsoleEventLoop loop;
    std::mutex mutex;
    std::vector<SeenMessage> messages;
    std::vector<int> states;
};
