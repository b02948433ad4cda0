#pragma once
// Whether a process has let go of everything it held: it is gone, or a zombie waiting to be reaped.
// A killed process's state says so at once; its files and sockets go only when it has died.

#include <fstream>
#include <string>

inline bool isGone(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}
