#pragma once
// The demo project copied to a folder of its own and run by the Vanquil program in batch mode
// against the simulated application, found on PATH beside the program. Each copy's simulated
// application carries an application id of its own, so a test finds its processes among those of
// tests running side by side.

#include "support/event_loop.h"
#include "support/process_gone.h"
#include "support/shell_quote.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class DemoRun : public testing::Test {
protected:
    DemoRun() : appId("demo-test-" + std::to_string(getpid()) + "-" + std::to_string(nextRun++))
    {
        std::filesystem::copy(std::filesystem::path(VANQUIL_DEMO_DIR), project, copyAll);
        launchWith("demo.vqp", "");
        launchWith("failing.vqp", "");
    }
    // A failed test leaves nothing running behind it.
    ~DemoRun() override
    {
        for (long pid : simapps())
            kill(static_cast<pid_t>(pid), SIGKILL);
    }

    // Starts the project's simulated application with these further arguments, and tells whether
    // the run ends by closing it.
    void launchWith(const std::string& projectFile, const std::string& simappArgs, bool closeBrowser = true)
    {
        std::string text = readFile(project / projectFile);
        const std::string param = "Param=\"";
        const size_t from = text.find(param) + param.size();
        text.replace(from, text.find('"', from) - from, "vqsimapp --app-id " + appId + " " + simappArgs);
        const std::string close = "CloseBrowser=\"";
        text[text.find(close) + close.size()] = closeBrowser ? '1' : '0';
        std::ofstream(project / projectFile) << text;
    }

    // Adds a script to the copy, and makes it the only one of the project.
    void onlyScript(const std::string& projectFile, const std::string& text)
    {
        std::ofstream(project / "scripts" / "only.vqs") << "include \"lib/loginform.vqs\";\n" << text;
        std::string projectText = readFile(project / projectFile);
        const size_t from = projectText.find("<Scripts>", projectText.find("<Group")) + 9;
        projectText.replace(from, projectText.find("</Scripts>", from) - from,
                             "\n    <Script File=\"scripts/only.vqs\"/>\n   ");
        std::ofstream(project / projectFile) << projectText;
    }

    // Runs the program from the copy's folder with no display, a home of its own and the program's
    // folder first on PATH; the exit status.
    int run(const std::string& args)
    {
        const std::string bin = std::filesystem::path(VANQUIL_PATH).parent_path().string();
        const std::string command =
            "cd " + shellQuote(project.string()) + " && env -u DISPLAY HOME=" + shellQuote(dir.string()) +
            " XDG_STATE_HOME=" + shellQuote((dir / "state").string()) +
            " XDG_CONFIG_HOME=" + shellQuote((dir / "config").string()) + " PATH=" + shellQuote(bin) + ":\"$PATH\"" +
            " timeout 150 " + VANQUIL_PATH + " " + args + " >" + shellQuote((dir / "stdout").string()) + " 2>" +
            shellQuote((dir / "stderr").string());
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() const { return readFile(dir / "stdout"); }
    bool printed(const std::string& text) const { return out().find(text) != std::string::npos; }
    std::string report() const { return readFile(project / "report.xml"); }

    // The simulated applications this test started that are still there.
    std::vector<long> simapps() const
    {
        std::vector<long> pids;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string args = readFile(entry.path() / "cmdline");
            std::replace(args.begin(), args.end(), '\0', ' ');
            if (args.find("vqsimapp") != std::string::npos && args.find(" " + appId + " ") != std::string::npos &&
                !isGone(std::stol(name)))
                pids.push_back(std::stol(name));
        }
        return pids;
    }
    // Whether every simulated application of this test has gone within a minute.
    bool simappsGone() const
    {
        return becomesTrue([this] { return simapps().empty(); });
    }
    static bool becomesTrue(const std::function<bool()>& condition,
                            std::chrono::seconds within = std::chrono::seconds(60))
    {
        return waitUntil(condition, within, std::chrono::milliseconds(20));
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    const std::filesystem::path project = dir / "demo";
    const std::string appId;

private:
    static constexpr auto copyAll = std::filesystem::copy_options::recursive;
    static inline std::atomic<int> nextRun{0};
};
