#pragma once
// Whether a process has let go of everything it held: it is gone, or a zombie waiting to be reaped.
// A killed process's state says so at once; its files and sockets go only when it has died.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

inline bool isGone(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// Whether every process of the process group is gone in that sense.
inline bool groupGone(long group)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 1));
        std::string state;
        long parent = 0;
        long memberOf = 0;
        if (fields >> state >> parent >> memberOf && memberOf == group && state != "Z")
            return false;
    }
    return true;
}
