/*
 * Fetches one resource over a non-blocking TCP socket. httpGet runs the stages in order: look up
 * the host, connect, send the request, then read until the announced length is reached or the
 * stream ends. The stages share one Waiter, which carries the caller's stop question and the idle
 * deadline; data that moves pushes the deadline on. Sockets and address lists sit in owning
 * wrappers, so the early returns release them.
 */
#include "ide/vqupdatehttp.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Longest single wait, and so about the delay before a stop is noticed. resolve puts it in a
// nanosecond field that must stay below one second, so keep it under 1000.
constexpr int sliceMs = 100;
constexpr size_t maxHeadBytes = 16 * 1024;

// The deadline counts from the last progress, not from the start, so a slow but steady transfer
// may run longer than the idle time.
class Waiter {
public:
    Waiter(const std::function<bool()>& stopRequested, int idleSeconds)
        : stopRequested(stopRequested), idle(std::chrono::seconds(idleSeconds))
    {
        progress();
    }
    void progress() { deadline = std::chrono::steady_clock::now() + idle; }
    bool expired() const { return std::chrono::steady_clock::now() > deadline; }
    bool stop() const { return stopRequested(); }

private:
    const std::function<bool()>& stopRequested;
    std::chrono::steady_clock::duration idle;
    std::chrono::steady_clock::time_point deadline;
};

struct AddrInfoFree {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};
using AddrInfo = std::unique_ptr<addrinfo, AddrInfoFree>;

struct Fd {
    explicit Fd(int fd) : fd(fd) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int fd;
};

// Addresses are taken as they are; a name goes to the resolver in the background, polled.
HttpGetResult resolve(const std::string& host, unsigned short port, Waiter& waiter, AddrInfo& result)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With a numeric host no lookup takes place, so this call does not wait for the network; for a
    // name it fails at once.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) {
        result.reset(found);
        return HttpGetResult::ok;
    }
    hints.ai_flags = AI_NUMERICSERV;
    gaicb request{};
    request.ar_name = host.c_str();
    request.ar_service = service.c_str();
    request.ar_request = &hints;
    gaicb* requests[] = {&request};
    if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0)
        return HttpGetResult::noConnection;
    const timespec slice{0, sliceMs * 1000000L};
    bool stopped = false;
    while (gai_error(&request) == EAI_INPROGRESS) {
        if (!stopped && waiter.stop()) {
            stopped = true;
            // When the lookup cannot be cancelled, the resolver may still use request, hints and
            // the strings, which live on this stack. The loop then goes on until the lookup has
            // finished, and stopped is reported after that.
            if (gai_cancel(&request) == EAI_CANCELED)
                return HttpGetResult::stopped;
        }
        gai_suspend(requests, 1, &slice);
    }
    // Taken over before the stop check, so a list that arrived after the stop is freed as well.
    result.reset(request.ar_result);
    if (stopped)
        return HttpGetResult::stopped;
    return gai_error(&request) == 0 ? HttpGetResult::ok : HttpGetResult::noConnection;
}

// Waits for the events in slices; ok when they came, else why not.
HttpGetResult waitFor(int fd, short events, Waiter& waiter)
{
    for (;;) {
        if (waiter.stop())
            return HttpGetResult::stopped;
        if (waiter.expired())
            return HttpGetResult::noConnection;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, sliceMs);
        // Errors and hang-ups count as events too, so ok means that the next socket call will not
        // wait, not that it will succeed. connectTo therefore asks SO_ERROR afterwards.
        if (n > 0)
            return HttpGetResult::ok;
        if (n < 0 && errno != EINTR)
            return HttpGetResult::noConnection;
    }
}

HttpGetResult connectTo(const addrinfo* address, Waiter& waiter, std::unique_ptr<Fd>& socketOut)
{
    // Tries the addresses in the list's order. They share the idle period httpGet started, and a
    // failed attempt's socket closes when s leaves the loop body.
    for (; address; address = address->ai_next) {
        auto s = std::make_unique<Fd>(
            socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol));
        if (s->fd < 0)
            continue;
        if (connect(s->fd, address->ai_addr, address->ai_addrlen) != 0) {
            if (errno != EINPROGRESS)
                continue;
            const HttpGetResult waited = waitFor(s->fd, POLLOUT, waiter);
            if (waited == HttpGetResult::stopped)
                return waited;
            int error = 0;
            socklen_t length = sizeof error;
            if (waited != HttpGetResult::ok || getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                error != 0)
                continue;
        }
        socketOut = std::move(s);
        return HttpGetResult::ok;
    }
    return HttpGetResult::noConnection;
}

HttpGetResult sendAll(int fd, const std::string& data, Waiter& waiter)
{
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error instead of a
        // signal that would end the process.
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            waiter.progress();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return HttpGetResult::noConnection;
        const HttpGetResult waited = waitFor(fd, POLLOUT, waiter);
        if (waited != HttpGetResult::ok)
            return waited;
    }
    return HttpGetResult::ok;
}

// The status line says 200, and the head's Content-Length, when there is one.
bool readHead(const std::string& head, long long& contentLength)
{
    const size_t lineEnd = head.find("\r\n");
    const std::string status = head.substr(0, lineEnd);
    // "HTTP/1.1 200" is 12 characters with " 200" at index 8, so "HTTP/1.1 200 OK" passes and
    // "HTTP/1.1 2000" fails on index 12.
    if (status.rfind("HTTP/1.", 0) != 0 || status.size() < 12 || status.compare(8, 4, " 200") != 0 ||
        (status.size() > 12 && status[12] != ' '))
        return false;
    contentLength = -1;
    size_t at = lineEnd;
    // at stands on the line end before the next field, hence the steps of 2. Without any field it
    // is npos and the length stays -1, meaning unknown.
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t next = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
        if (line.rfind("content-length:", 0) == 0) {
            char* end = nullptr;
            contentLength = std::strtoll(line.c_str() + 15, &end, 10);
            if (contentLength < 0)
                return false;
        }
        at = next;
    }
    return true;
}

} // namespace

HttpGetResult httpGet(const std::string& host, unsigned short port, const std::string& pathAndQuery,
                      size_t maxBody, const std::function<bool()>& stopRequested, std::string& body,
                      int idleSeconds)
{
    body.clear();
    Waiter waiter(stopRequested, idleSeconds);
    AddrInfo addresses;
    HttpGetResult result = resolve(host, port, waiter, addresses);
    if (result != HttpGetResult::ok)
        return result;
    std::unique_ptr<Fd> s;
    // The lookup does not look at the deadline, so the idle period starts afresh for connecting.
    waiter.progress();
    if ((result = connectTo(addresses.get(), waiter, s)) != HttpGetResult::ok)
        return result;
    // An IPv6 address needs brackets, or its colons would read as a port: "::1" becomes "[::1]".
    const std::string hostField = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // Version 1.0 keeps the server from sending a chunked body, which the loop below does not take
    // apart.
    const std::string request = "GET " + pathAndQuery + " HTTP/1.0\r\nHost: " + hostField +
                                (port == 80 ? "" : ":" + std::to_string(port)) + "\r\nConnection: close\r\n\r\n";
    if ((result = sendAll(s->fd, request, waiter)) != HttpGetResult::ok)
        return result;

    std::string received;
    size_t headEnd = std::string::npos;
    long long contentLength = -1;
    char buffer[8192];
    for (;;) {
        const ssize_t n = recv(s->fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            waiter.progress();
            received.append(buffer, static_cast<size_t>(n));
            if (headEnd == std::string::npos) {
                headEnd = received.find("\r\n\r\n");
                if (headEnd == std::string::npos) {
                    if (received.size() > maxHeadBytes)
                        return HttpGetResult::noConnection;
                    continue;
                }
                if (!readHead(received.substr(0, headEnd), contentLength))
                    return HttpGetResult::noConnection;
                // Refused on the announced length, before the rest of the body is read; an unknown
                // length, -1, passes and is held to the limit as bytes arrive.
                if (contentLength > static_cast<long long>(maxBody))
                    return HttpGetResult::tooLong;
                received.erase(0, headEnd + 4);
            }
            if (received.size() > maxBody)
                return HttpGetResult::tooLong;
            if (contentLength >= 0 && received.size() >= static_cast<size_t>(contentLength))
                break;
            continue;
        }
        if (n == 0)
            break;
        if (errno != EAGAIN && errno != EINTR)
            break;
        result = waitFor(s->fd, POLLIN, waiter);
        if (result == HttpGetResult::stopped)
            return result;
        if (result != HttpGetResult::ok)
            break;
    }
    if (headEnd == std::string::npos)
        return HttpGetResult::noConnection;
    // Bytes past the announced length are cut: 12 received for a length of 10 leave 10.
    if (contentLength >= 0 && received.size() > static_cast<size_t>(contentLength))
        received.resize(static_cast<size_t>(contentLength));
    body = std::move(received);
    return HttpGetResult::ok;
}
