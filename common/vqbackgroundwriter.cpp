#include "vqbackgroundwriter.h"

#include "vqs/vqsfileopen.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct VqBackgroundWriter::State {
    State(int descriptor, bool owned, bool socket, bool blocking, int wake)
        : descriptor(descriptor), owned(owned), socket(socket), blocking(blocking), shared(writtenByOthers(descriptor)),
          wake(wake)
    {
        std::lock_guard lock(liveLock());
        live().push_back(this);
    }
    ~State()
    {
        std::lock_guard lock(liveLock());
        std::erase(live(), this);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Every writer's state, for stopWaitingBy to wake their waits. Taken before a state's mutex.
    static std::mutex& liveLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<State*>& live()
    {
        static std::vector<State*> states;
        return states;
    }

    // A pipe, socket or terminal, which other processes may write between two writes of ours.
    static bool writtenByOthers(int descriptor)
    {
        struct stat status;
        return fstat(descriptor, &status) != 0 || (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode));
    }

    const int descriptor;
    const bool owned;
    const bool socket;
    const bool blocking;
    const bool shared;
    const int wake; // an event that ends the thread's wait for the file when the deadline passed

    std::mutex mutex;
    std::condition_variable queued;     // the thread waits here for bytes or the close
    std::condition_variable progressed; // flush and close wait here for the thread
    std::string pending;                // queued, not yet taken by the thread
    bool writing = false;               // the thread holds bytes it took from pending
    bool closing = false;
    bool givenUp = false;
    bool givenUpAtStop = false; // by the time stopWaitingBy set
    bool ended = false;
    int failure = 0;
    std::atomic<bool> noMoreWaiting = false; // the deadline passed: the file gets what it takes at once

    bool allWritten() const { return pending.empty() && !writing; }
};

namespace {

// Why bytes stopped: the system's error, or the reader that took no more in time.
constexpr int readerTookNoMore = -1;

// The time stopWaitingBy set, as a count of steady-clock ticks; 0 while none was.
std::atomic<std::chrono::steady_clock::rep> waitsStopAt{0};

VqBackgroundWriter::Deadline waitsStop()
{
    const auto ticks = waitsStopAt.load();
    if (ticks == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

} // namespace

VqBackgroundWriter::VqBackgroundWriter(int descriptor, bool owned, bool socket, bool blocking, int wake)
    : state(std::make_unique<State>(descriptor, owned, socket, blocking, wake)), thread([this] { run(); })
{
}

std::unique_ptr<VqBackgroundWriter> VqBackgroundWriter::start(int descriptor, bool owned, bool socket, bool blocking)
{
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int error = errno;
        if (owned)
            ::close(descriptor);
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<VqBackgroundWriter>(new VqBackgroundWriter(descriptor, owned, socket, blocking, wake));
}

std::unique_ptr<VqBackgroundWriter> VqBackgroundWriter::create(const wxString& name)
{
    const int descriptor =
        Omrel::VQS::openDescriptorWithoutWaiting(name, "wb", Omrel::VQS::VqsFileKinds::anyNow);
    // The description is this writer's alone, so it may stop blocking.
    if (descriptor < 0 || fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK) != 0) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        errno = error;
        return nullptr;
    }
    return start(descriptor, true, false, false);
}

std::unique_ptr<VqBackgroundWriter> VqBackgroundWriter::borrow(int descriptor)
{
    struct stat status;
    const bool known = fstat(descriptor, &status) == 0;
    const int flags = fcntl(descriptor, F_GETFL);
    // Files and block devices have no reader to wait for.
    const bool socket = known && S_ISSOCK(status.st_mode);
    const bool blocking = known && !socket && !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode) && flags >= 0 &&
                          (flags & O_NONBLOCK) == 0;
    return start(descriptor, false, socket, blocking);
}

VqBackgroundWriter::~VqBackgroundWriter()
{
    if (thread.joinable())
        static_cast<void>(close(std::nullopt));
    ::close(state->wake);
}

void VqBackgroundWriter::write(std::string_view bytes)
{
    std::lock_guard lock(state->mutex);
    if (state->failure != 0 || state->givenUp || state->closing)
        return;
    state->pending.append(bytes);
    state->queued.notify_one();
}

namespace {

// How many bytes of what is left go in one write. A file that others may write as well (a pipe the
// application under test shares, a terminal) gets no more than PIPE_BUF bytes, which a pipe takes
// whole or not at all, ending after a line where one fits: their lines then fall between ours.
size_t pieceSize(std::string_view left, bool shared)
{
    if (!shared || left.size() <= PIPE_BUF)
        return left.size();
    const size_t lineEnd = left.substr(0, PIPE_BUF).rfind('\n');
    return lineEnd == std::string_view::npos ? PIPE_BUF : lineEnd + 1;
}

} // namespace

// Hands the bytes to the descriptor, waiting while it takes nothing, until all are written; 0, the
// system's error, or readerTookNoMore when the deadline passed with the file full.
int VqBackgroundWriter::writeOut(const std::string& bytes)
{
    State& s = *state;
    size_t done = 0;
    // A descriptor that does not block is tried first: a pipe takes bytes into its last page even
    // when poll calls it full. A blocking one is written only once poll calls it writable, and then
    // with no more than PIPE_BUF bytes, which a pipe with a free page takes whole.
    bool tryWrite = !s.blocking;
    while (done < bytes.size()) {
        if (tryWrite) {
            const char* const from = bytes.data() + done;
            const size_t size = pieceSize(std::string_view(bytes).substr(done), s.shared);
            const ssize_t written = s.socket ? send(s.descriptor, from, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                             : ::write(s.descriptor, from, size);
            if (written > 0) {
                done += static_cast<size_t>(written);
                tryWrite = !s.blocking;
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return written == 0 ? EIO : errno;
            if (s.noMoreWaiting)
                return readerTookNoMore;
        }
        pollfd ready[2] = {{s.descriptor, POLLOUT, 0}, {s.wake, POLLIN, 0}};
        const int count = poll(ready, 2, s.noMoreWaiting ? 0 : -1);
        if (count < 0 && errno != EINTR)
            return errno;
        if (ready[1].revents != 0) {
            std::uint64_t events = 0;
            static_cast<void>(::read(s.wake, &events, sizeof events));
        }
        if (count == 0)
            return readerTookNoMore;
        tryWrite = !s.blocking || ready[0].revents != 0;
    }
    return 0;
}

void VqBackgroundWriter::run()
{
    // A reader that went away makes the write fail with EPIPE instead of ending the program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    State& s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.queued.wait(lock, [&s] { return !s.pending.empty() || s.closing; });
        if (s.pending.empty())
            break;
        std::string bytes;
        bytes.swap(s.pending);
        s.writing = true;
        lock.unlock();
        const int stopped = writeOut(bytes);
        lock.lock();
        s.writing = false;
        if (stopped == readerTookNoMore)
            s.givenUp = true;
        else if (stopped != 0 && s.failure == 0)
            s.failure = stopped;
        if (stopped != 0)
            s.pending.clear();
        s.progressed.notify_all();
    }
    if (s.owned) {
        lock.unlock();
        const int error = ::close(s.descriptor) == 0 ? 0 : errno;
        lock.lock();
        if (error != 0 && s.failure == 0)
            s.failure = error;
    }
    s.ended = true;
    s.progressed.notify_all();
}

bool VqBackgroundWriter::finish(Deadline deadline, bool closing)
{
    State& s = *state;
    std::unique_lock lock(s.mutex);
    if (closing) {
        s.closing = true;
        s.queued.notify_one();
    }
    const auto done = [&s, closing] {
        return closing ? s.ended : s.failure != 0 || s.givenUp || s.allWritten();
    };
    while (!done()) {
        // Read under the mutex, which stopWaitingBy takes to wake this wait after setting it.
        const Deadline stop = waitsStop();
        const Deadline limit = !stop ? deadline : !deadline ? stop : std::min(*deadline, *stop);
        if (!limit) {
            s.progressed.wait(lock);
        } else if (std::chrono::steady_clock::now() < *limit) {
            s.progressed.wait_until(lock, *limit);
        } else {
            // The reader's time is over; the thread no longer waits, so this wait is short.
            s.givenUpAtStop = limit == stop;
            s.noMoreWaiting = true;
            const std::uint64_t event = 1;
            static_cast<void>(::write(s.wake, &event, sizeof event));
            s.progressed.wait(lock, done);
        }
    }
    return s.failure == 0 && !s.givenUp && s.allWritten();
}

bool VqBackgroundWriter::flush(Deadline deadline)
{
    return finish(deadline, false);
}

bool VqBackgroundWriter::close(Deadline deadline)
{
    if (!thread.joinable())
        return error() == 0 && !timedOut();
    const bool written = finish(deadline, true);
    thread.join();
    return written;
}

int VqBackgroundWriter::error() const
{
    std::lock_guard lock(state->mutex);
    return state->failure;
}

bool VqBackgroundWriter::timedOut() const
{
    std::lock_guard lock(state->mutex);
    return state->givenUp;
}

bool VqBackgroundWriter::stoppedWaiting() const
{
    std::lock_guard lock(state->mutex);
    return state->givenUp && state->givenUpAtStop;
}

void VqBackgroundWriter::stopWaitingBy(std::chrono::steady_clock::time_point time)
{
    const auto ticks = std::max<std::chrono::steady_clock::rep>(time.time_since_epoch().count(), 1);
    auto set = waitsStopAt.load();
    while ((set == 0 || ticks < set) && !waitsStopAt.compare_exchange_weak(set, ticks)) {
    }
    std::lock_guard liveLock(State::liveLock());
    for (State* s : State::live()) {
        std::lock_guard lock(s->mutex);
        s->progressed.notify_all();
    }
}
