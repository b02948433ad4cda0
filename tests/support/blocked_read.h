#pragma once
// A script that no stop reaches: it reads from a pseudo-terminal's master that it opened itself,
// which nothing ever writes, so the stop of the run waits for it until it gives up.

#include <sys/syscall.h>
#include <sys/types.h>

#include "support/temp_dir.h"

#include <filesystem>
#include <sstream>
#include <string>

inline const char* const readThatNoStopReaches =
    "var f = new FileStream();\nf.open(\"/dev/ptmx\", FileMode.READ);\nf.readByte();\n";

// Whether a thread of the process is inside that read: a stop that comes before it would still
// end the script.
inline bool readsFromAPseudoTerminal(pid_t pid)
{
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (std::filesystem::directory_iterator fd(proc / "fd", error), end; !error && fd != end; fd.increment(error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd->path(), unreadable).filename() != "ptmx")
            continue;
        std::ostringstream reading;
        reading << SYS_read << " 0x" << std::hex << std::stoi(fd->path().filename().string()) << " ";
        for (std::filesystem::directory_iterator task(proc / "task", error); !error && task != end;
             task.increment(error))
            if (readFile(task->path() / "syscall").starts_with(reading.str()))
                return true;
    }
    return false;
}
