#pragma once
// A project of its own in a temporary folder whose launch starts vqsimapp, run through Vanquil -b as
// a subprocess with no display: exit status, text output, and the launched program's process id.

#include "support/event_loop.h"
#include "support/process_gone.h"
#include "support/shell_quote.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace simapptest {

// The project and its runs; a fixture of its own or a part of one.
class BatchProject {
public:
    // The project launches the program (vqsimapp and its arguments, or a command that starts it)
    // and waits for its agent before it runs the one script.
    void writeProject(const std::string& command, const std::string& script)
    {
        writeProjectLaunching("AppLoadType=\"execcommand\" Param=\"" + command + "\"", script);
    }
    // The same with the launch's load type and parameter given as the attributes that say them.
    void writeProjectLaunching(const std::string& launch, const std::string& script)
    {
        writeProjectWith(launch + R"( CloseBrowser="1" WaitForAgent="1" LaunchBrowser="1")", {script});
    }
    // The project with these launch options and its scripts in order: s.vqs, s2.vqs, s3.vqs, ...
    void writeProjectWith(const std::string& launch, const std::vector<std::string>& scripts)
    {
        std::string list;
        for (size_t i = 0; i < scripts.size(); ++i) {
            const std::string name = i == 0 ? "s.vqs" : "s" + std::to_string(i + 1) + ".vqs";
            std::ofstream(dir / name) << scripts[i];
            list += "  <Script File=\"" + name + "\"/>\n";
        }
        std::ofstream(dir / "p.vqp") << R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch )" + launch + R"( sdkVer="3.2" loaderURL=""/>
 </Options>
 <Scripts>
)" + list + R"( </Scripts>
</Project>
)";
    }

    // Runs Vanquil -b on the project with the extra arguments and environment assignments; the exit
    // status. Never longer than runLimitSeconds: a hang fails the case instead of the suite. Notes
    // when each line of the output appeared, as lineSeenAt tells.
    int run(const std::string& extra = "", const std::string& environment = "")
    {
        // The data folder is the build's own, not the one a test environment points at.
        const std::string command = "cd " + shellQuote(dir.string()) + " && env -u DISPLAY -u VANQUIL_DATA_DIR HOME=" +
                                    shellQuote(dir.string()) +
                                    " XDG_STATE_HOME=" + shellQuote((dir / "state").string()) +
                                    " XDG_CONFIG_HOME=" + shellQuote((dir / "config").string()) + " " + environment +
                                    " timeout " + std::to_string(runLimitSeconds) + " " VANQUIL_PATH " -b -p p.vqp -r " +
                                    extra + " >" +
                                    shellQuote((dir / "stdout").string()) + " 2>&1";
        // An earlier run's output would pass for this one's until the shell truncates it.
        std::filesystem::remove(dir / "stdout");
        lines.clear();
        notedLength = 0;
        const auto start = std::chrono::steady_clock::now();
        const char* const argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            return -1;
        int status = 0;
        for (;;) {
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            noteNewLines(start);
            if (ended == pid)
                break;
            if (ended < 0 && errno != EINTR)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        seconds = secondsSince(start);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Seconds from the run's start until the first line holding the text was seen in the output, or
    // a negative number when none was.
    double lineSeenAt(const std::string& text) const
    {
        for (const auto& [line, at] : lines)
            if (line.find(text) != std::string::npos)
                return at;
        return -1;
    }

    std::string out() const { return readFile(dir / "stdout"); }
    bool printed(const std::string& text) const { return out().find(text) != std::string::npos; }

    // The process id the run printed for the launched program, or 0.
    long launchedPid() const
    {
        const std::string text = out();
        const std::string marker = "Application launched (process id=";
        const size_t at = text.find(marker);
        return at == std::string::npos ? 0 : std::atol(text.c_str() + at + marker.size());
    }

    // Whether the launched program has gone; it may take a moment after Vanquil's own end.
    bool launchedGone() const
    {
        const long pid = launchedPid();
        if (pid <= 0)
            return false;
        return waitUntil([pid] { return isGone(pid); }, std::chrono::seconds(30), std::chrono::milliseconds(20));
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    double seconds = 0;
    int runLimitSeconds = 100;

private:
    static double secondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The output's whole lines not noted yet, with the time now.
    void noteNewLines(std::chrono::steady_clock::time_point start)
    {
        const std::string text = out();
        const double now = secondsSince(start);
        for (size_t end; (end = text.find('\n', notedLength)) != std::string::npos; notedLength = end + 1)
            lines.emplace_back(text.substr(notedLength, end - notedLength), now);
    }

    std::vector<std::pair<std::string, double>> lines;
    size_t notedLength = 0;
};

class SimappProject : public testing::Test, public BatchProject {};

// The program alone in the environment given to env, its output and error text together; the exit status.
inline int runAlone(const std::string& args, std::string& output,
                    const std::string& environment = "-u VANQUIL_AGENT_PORT")
{
    const std::string command = "env " + environment + " timeout 20 " VQSIMAPP_PATH " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    output.clear();
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


} // namespace simapptest
