/*
 * Sends and receives by waiting in poll until the socket is ready and then moving what it can
 * without blocking, so one deadline covers a whole call however many pieces it takes. Failures
 * come back as false with a reason. The methods share only fd, where -1 means no connection; close
 * restores that value, so calling it again, as the destructor may, does nothing.
 */
#include "simsocket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Milliseconds left to the deadline, for poll; 0 once it has passed.
int remainingMs(SimSocket::Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SimSocket::Clock::now());
    // Ten minutes give 600000. The cap keeps a far deadline within the int that poll takes.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for the socket to be ready; false with the reason at the deadline or on an error.
bool waitReady(int fd, short events, SimSocket::Clock::time_point deadline, std::string& error)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // The time left is worked out anew each round, so signals that interrupt poll do not push
        // the deadline back.
        const int ready = poll(&entry, 1, remainingMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0) {
            error = "timed out";
            return false;
        }
        if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

} // namespace

SimSocket::~SimSocket()
{
    close();
}

bool SimSocket::connectTo(const std::string& host, unsigned short port, std::string& error)
{
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are accepted.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        error = gai_strerror(status);
        return false;
    }
    error = "no address";
    // The addresses are tried in the order given until one connects; if none does, error holds the
    // reason of the last attempt.
    for (const addrinfo* address = found; address; address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        if (connect(fd, address->ai_addr, address->ai_addrlen) == 0)
            break;
        error = std::strerror(errno);
        // Besides releasing the descriptor this sets fd to -1, which the return value below
        // depends on.
        close();
    }
    freeaddrinfo(found);
    return fd >= 0;
}

bool SimSocket::sendAll(const std::vector<unsigned char>& bytes, Clock::time_point deadline, std::string& error)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitReady(fd, POLLOUT, deadline, error))
            return false;
        // MSG_NOSIGNAL turns a broken connection into an error here instead of a SIGPIPE that
        // would end the program. If the socket takes nothing after all, EAGAIN leads back to the
        // wait.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno != EAGAIN && errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
        if (count > 0)
            sent += static_cast<size_t>(count);
    }
    return true;
}

bool SimSocket::receive(std::vector<unsigned char>& bytes, Clock::time_point deadline, std::string& error)
{
    // Back to full size each time, because the previous call shrank the vector to what had
    // arrived.
    bytes.resize(64 * 1024);
    for (;;) {
        if (!waitReady(fd, POLLIN, deadline, error))
            return false;
        const ssize_t count = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (count >= 0) {
            bytes.resize(static_cast<size_t>(count));
            return true;
        }
        if (errno != EAGAIN && errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

void SimSocket::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
