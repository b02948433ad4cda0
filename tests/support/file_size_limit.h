#pragma once
// Write failures that root meets as well, at a point a test chooses: a process whose files may not
// grow past a size, a child or, for a while, the test's own.

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs check in a child in which every write past bytes fails with EFBIG; answers its exit
// status, or -1 when it did not exit.
inline int runWithFileSizeLimit(rlim_t bytes, const std::function<int()>& check)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Ignored, the signal of an oversized write leaves the failure to the write itself.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(98);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(99);
        _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While it lives, every write of this process past bytes fails with EFBIG, the signal of an
// oversized write ignored. Every thread meets the limit: only for a step that no other thread's
// writes matter to, as a window test's save, where a child could not share the display.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previousAction);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        sigaction(SIGXFSZ, &previousAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied = false;

private:
    rlimit previous{};
    struct sigaction previousAction {};
};
