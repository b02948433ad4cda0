#pragma once
// A terminal whose output is stopped, as Ctrl+S stops it: a write to it waits until output resumes,
// which it never does while the object lives. The test holds the terminal's other side, unread.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

class StoppedTerminal {
public:
    StoppedTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        path = ptsname(master);
        terminal = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || tcflow(terminal, TCOOFF) != 0)
            path.clear();
    }
    ~StoppedTerminal()
    {
        for (const int descriptor : {terminal, master})
            if (descriptor >= 0)
                close(descriptor);
    }
    StoppedTerminal(const StoppedTerminal&) = delete;
    StoppedTerminal& operator=(const StoppedTerminal&) = delete;

    // The terminal's name; empty when none could be made.
    const std::filesystem::path& name() const { return path; }
private:
    int master = -1;
    int terminal = -1;
    std::filesystem::path path;
};
