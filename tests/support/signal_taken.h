#pragma once
// Whether the processes a signal was sent to have taken it. The kernel merges deliveries of one
// signal that are pending in a process at once; a sender that waits for this before and after each
// delivery makes every delivery separate, whatever the receiver's pace. Only what a signal handler
// may call: a sender such as timeout passes a signal on from its handler.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace signalTaken {

// The text of a small file of /proc, cut to the buffer; 0 when there is none.
inline size_t readProc(const char* path, char* buffer, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t got = 0;
    for (ssize_t n; got + 1 < size && (n = read(fd, buffer + got, size - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
    close(fd);
    buffer[got] = '\0';
    return got;
}

inline void procPath(char* path, long pid, const char* file)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + pid % 10);
        pid /= 10;
    } while (pid > 0);
    char* at = path;
    for (const char* part = "/proc/"; *part; ++part)
        *at++ = *part;
    while (count > 0)
        *at++ = digits[--count];
    *at++ = '/';
    while (*file)
        *at++ = *file++;
    *at = '\0';
}

// Whether the process holds the signal pending for the whole process, where kill() leaves it. A
// process that is gone, or only waits to be reaped, takes nothing more.
inline bool holdsPending(long pid, int signal)
{
    char path[64];
    procPath(path, pid, "status");
    char status[4096];
    if (readProc(path, status, sizeof status) == 0)
        return false;
    const char* state = std::strstr(status, "\nState:\t");
    if (state && (state[8] == 'Z' || state[8] == 'X'))
        return false;
    const char* shared = std::strstr(status, "\nShdPnd:\t");
    if (!shared)
        return false;
    uint64_t pending = 0;
    for (const char* digit = shared + 9; *digit != '\n' && *digit != '\0'; ++digit)
        pending = pending * 16 + static_cast<uint64_t>(*digit <= '9' ? *digit - '0' : (*digit | 0x20) - 'a' + 10);
    return (pending >> (signal - 1)) & 1;
}

// The process group of the process; -1 when it is gone.
inline long groupOf(long pid)
{
    char path[64];
    procPath(path, pid, "stat");
    char stat[1024];
    if (readProc(path, stat, sizeof stat) == 0)
        return -1;
    // "pid (name) state parent group ...": the name may hold anything but ends at the last ')'.
    const char* field = std::strrchr(stat, ')');
    for (int spaces = 0; field && *field && spaces < 3; ++field)
        spaces += *field == ' ';
    long group = 0;
    while (field && *field >= '0' && *field <= '9')
        group = group * 10 + (*field++ - '0');
    return group;
}

// Whether a process that kill(target, signal) reaches, other than the caller, holds the signal pending.
inline bool anyHoldsPending(pid_t target, int signal)
{
    const long self = getpid();
    if (target > 0)
        return target != self && holdsPending(target, signal);
    const long group = target == 0 ? getpgrp() : -target;
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        return false;
    bool found = false;
    alignas(8) char entries[8192];
    for (long got; !found && (got = syscall(SYS_getdents64, proc, entries, sizeof entries)) > 0;) {
        for (long at = 0; !found && at < got;) {
            // struct linux_dirent64: inode, offset, record length, type, name.
            unsigned short length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            long pid = 0;
            for (const char* digit = name; *digit >= '0' && *digit <= '9'; ++digit)
                pid = pid * 10 + (*digit - '0');
            found = pid > 0 && pid != self && groupOf(pid) == group && holdsPending(pid, signal);
            at += length;
        }
    }
    close(proc);
    return found;
}

// Waits until no process that kill(target, signal) reaches holds the signal pending, at most the
// seconds given.
inline void waitUntilTaken(pid_t target, int signal, int seconds = 60)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec step{0, 1000000};
    for (timespec now = start; anyHoldsPending(target, signal) && now.tv_sec - start.tv_sec < seconds;) {
        nanosleep(&step, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &now);
    }
}

// Sends the signal as one delivery of its own: whatever the receivers held of it is taken before,
// and this is taken before the call returns.
inline int sendAlone(pid_t target, int signal)
{
    waitUntilTaken(target, signal);
    const int result = static_cast<int>(syscall(SYS_kill, target, signal));
    const int error = errno;
    waitUntilTaken(target, signal);
    errno = error;
    return result;
}

} // namespace signalTaken
