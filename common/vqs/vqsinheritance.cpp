#include "vqs/vqsinheritance.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace Omrel::VQS {

namespace {

struct CallersSignals {
    sigset_t mask;
    sigset_t notIgnored;

    CallersSignals()
    {
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        // Without the C library's own two signals (32 and 33), which it sets as it likes.
        sigfillset(&notIgnored);
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction found {};
            if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN)
                sigdelset(&notIgnored, signal);
        }
    }
};

const CallersSignals& callers()
{
    static const CallersSignals found;
    return found;
}

// Read as the program is loaded, before any library or thread of it changes a signal's handling.
[[maybe_unused]] const CallersSignals& readAtLoad = callers();

extern "C" void onFailedWriteSignal(int) {}

void catchAsFailedWrite(int signal)
{
    if (!sigismember(&callers().notIgnored, signal))
        return;
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)
        return;
    struct sigaction caught {};
    caught.sa_handler = onFailedWriteSignal;
    caught.sa_flags = SA_RESTART;
    sigemptyset(&caught.sa_mask);
    sigaction(signal, &caught, nullptr);
}

// Where the system cannot mark a range at once (kernels before 5.11).
void markEachListed()
{
    DIR* listing = opendir("/proc/self/fd");
    if (!listing)
        return;
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > STDERR_FILENO && fd != own)
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    closedir(listing);
}

} // namespace

void markDescriptorsCloseOnExec()
{
    if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        markEachListed();
}

void catchPipeSignal()
{
    catchAsFailedWrite(SIGPIPE);
}

void catchFileSizeSignal()
{
    catchAsFailedWrite(SIGXFSZ);
}

const sigset_t& callersSignalMask()
{
    return callers().mask;
}

const sigset_t& signalsNotIgnoredByCaller()
{
    return callers().notIgnored;
}

} // namespace Omrel::VQS
