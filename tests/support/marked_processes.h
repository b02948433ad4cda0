#pragma once
// Processes a test marks through an environment variable that everything they start inherits, found
// by their environment whatever parent, group or session they have by then.

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/process_gone.h"

inline constexpr char testMarkVariable[] = "VQ_TEST_MARK";

// A value no other test of any process shares.
inline std::string uniqueTestMark()
{
    static int made = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++made);
}

// The living processes (zombies aside) whose environment gives the mark this value, but `except`.
inline std::vector<pid_t> markedProcesses(const std::string& mark, pid_t except = 0)
{
    const std::string entry = std::string(testMarkVariable) + "=" + mark;
    std::vector<pid_t> found;
    std::error_code error;
    for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string name = process->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        std::ifstream in(process->path() / "environ", std::ios::binary);
        bool marked = false;
        for (std::string setting; !marked && std::getline(in, setting, '\0');)
            marked = setting == entry;
        if (marked && pid != except && !isGone(pid))
            found.push_back(pid);
    }
    return found;
}

// How many of them run this program (their first argument): the shells between them may still come
// and go.
inline size_t markedRunning(const std::string& mark, const std::string& program, pid_t except = 0)
{
    size_t count = 0;
    for (const pid_t pid : markedProcesses(mark, except)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::string first;
        count += std::getline(in, first, '\0') && first == program;
    }
    return count;
}

inline void killMarkedProcesses(const std::string& mark)
{
    for (const pid_t pid : markedProcesses(mark))
        kill(pid, SIGKILL);
}
