// Loaded into a program that passes stop signals on (timeout, a shell) through LD_PRELOAD: each
// SIGINT, SIGTERM or SIGHUP it sends arrives as a delivery of its own (signal_taken.h). Its sends
// follow one another within microseconds, so that without this the kernel merges them by chance.
// What the program starts does not load it.
#include "support/signal_taken.h"

#include <cstdlib>

namespace {

int send(pid_t target, int signal)
{
    if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP)
        return signalTaken::sendAlone(target, signal);
    return static_cast<int>(syscall(SYS_kill, target, signal));
}

__attribute__((constructor)) void leaveOutOfChildren()
{
    unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" int kill(pid_t pid, int signal) noexcept
{
    return send(pid, signal);
}

extern "C" int killpg(pid_t group, int signal) noexcept
{
    return send(-group, signal);
}
