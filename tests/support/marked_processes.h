#pragma once
// Processes a test marks through an environment variable that everything they start inherits, found
// by their environment whatever parent, group or session they have by then.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/patience.h"
#include "support/process_gone.h"

inline constexpr char testMarkVariable[] = "VQ_TEST_MARK";

// A value no other test of any process shares.
inline std::string uniqueTestMark()
{
    static int made = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++made);
}

// Where the process's program code starts (the 26th field of its stat): "0" while an exec puts a new
// program in place; empty for a zombie or a kernel thread, which have no program of their own.
inline std::string programStart(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return std::string();
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::vector<std::string> values;
    for (std::string field; fields >> field;)
        values.push_back(field);
    // From the third field (the state) on: the flags are the 9th.
    constexpr unsigned long kernelThread = 0x00200000;
    if (values.size() < 24 || values[0] == "Z" || (std::stoul(values[6]) & kernelThread) != 0)
        return std::string();
    return values[23];
}

// The environment of a process, each entry ending with a NUL; empty when it has none or cannot be
// read. While an exec puts a new program in place there is none to read: it is read again once the
// program is in place.
inline std::string environmentOf(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    for (int look = 0; look < 10000; ++look) {
        const std::string before = programStart(pid);
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open())
            return std::string();
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty() || before.empty() || (before != "0" && before == programStart(pid)))
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::string();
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
        std::istringstream in(environmentOf(pid));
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

// Kills them, and what they start meanwhile, until none runs (or the patience of a test is out): a
// process killed in a fork may leave the fork's child, and a tree may still be forming.
inline void killMarkedProcesses(const std::string& mark)
{
    const auto giveUp = std::chrono::steady_clock::now() + testPatience;
    for (std::vector<pid_t> left = markedProcesses(mark); !left.empty() && std::chrono::steady_clock::now() < giveUp;
         left = markedProcesses(mark)) {
        for (const pid_t pid : left)
            kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
