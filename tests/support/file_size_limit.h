#pragma once
// Write failures that root meets as well, at a point a test chooses: a child process whose files
// may not grow past a size.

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
