#include "ide/batch/stopsignals.h"

#include "omrellib/_debug.h"
#include "vqs/vqsprocessgroups.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

DBG_UNIT_REGISTER()

namespace {

struct Handled {
    int signal;
    const char* name;
};
constexpr std::array<Handled, 3> handled{{{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}};

// What the wake-up pipe carries.
constexpr char signalled = 1;
constexpr char finished = 0;

// Read by the handler, so lock-free.
std::atomic<int> firstSignal{0};
// When the first request came, on the monotonic clock in nanoseconds; 0 while none came.
std::atomic<std::int64_t> firstRequestAt{0};
std::atomic<int> wakeWrite{-1};
std::atomic<pid_t> owner{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// The pipe's two ends. Made once and never closed: a handler running on another thread at the very
// end must not write into a descriptor that has been closed and opened again for something else.
const std::array<int, 2>& wakePipe()
{
    static const std::array<int, 2> ends = [] {
        int made[2] = {-1, -1};
        if (pipe2(made, O_CLOEXEC) != 0 || fcntl(made[1], F_SETFL, O_NONBLOCK) != 0)
            DBG_TRACE(L"No pipe for stop signals: errno %d", errno);
        return std::array<int, 2>{made[0], made[1]};
    }();
    return ends;
}

// Never 0, which stands for no request. clock_gettime may be called in a signal handler.
std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::max<std::int64_t>(std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec, 1);
}

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    // Read at once: the time the signal came, whatever the program does meanwhile.
    const std::int64_t now = monotonicNanoseconds();
    std::int64_t first = 0;
    if (getpid() != owner.load()) {
        // A child between its fork and its exec, still in our process group when Ctrl+C came: it
        // ends as it would have without this handler, and touches neither the pipe nor the groups.
        Omrel::VQS::endProgramBySignal(signal);
    } else if (firstRequestAt.compare_exchange_strong(first, now)) {
        firstSignal = signal;
        static_cast<void>(::write(wakeWrite.load(), &signalled, 1));
    } else if (now - first >= std::chrono::nanoseconds(secondRequestAfter).count()) {
        Omrel::VQS::endProgramAtOnce(signal);
    }
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> onFirst) : onFirst(std::move(onFirst))
{
    const std::array<int, 2>& ends = wakePipe();
    if (ends[0] < 0)
        return;
    wakeRead = ends[0];
    wakeWrite = ends[1];
    owner = getpid();
    firstSignal = 0;
    firstRequestAt = 0;
    watcher = std::thread([this] { watch(); });
    struct sigaction catching {};
    catching.sa_handler = onStopSignal;
    catching.sa_flags = SA_RESTART;
    sigemptyset(&catching.sa_mask);
    for (const Handled& h : handled)
        sigaddset(&catching.sa_mask, h.signal);
    for (size_t i = 0; i < handled.size(); ++i) {
        struct sigaction current {};
        if (sigaction(handled[i].signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            installed[i] = sigaction(handled[i].signal, &catching, &previous[i]) == 0;
    }
}

StopSignals::~StopSignals()
{
    for (size_t i = 0; i < handled.size(); ++i)
        if (installed[i])
            sigaction(handled[i].signal, &previous[i], nullptr);
    if (!watcher.joinable())
        return;
    static_cast<void>(::write(wakeWrite.load(), &finished, 1));
    watcher.join();
}

int StopSignals::caught()
{
    return firstSignal.load();
}

const char* StopSignals::name(int signal)
{
    for (const Handled& h : handled)
        if (h.signal == signal)
            return h.name;
    return "a signal";
}

void StopSignals::watch()
{
    for (;;) {
        char byte = finished;
        const ssize_t got = ::read(wakeRead, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == finished)
            return;
        DBG_TRACE(L"Caught signal %d", caught());
        onFirst(caught());
    }
}
