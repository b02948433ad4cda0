#pragma once
// A one-answer HTTP server on 127.0.0.1 at a free port: it records each request line and sends the
// answer it was given last, at once or once released, or holds the connection without answering until
// it is destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpServer {
public:
    // An empty answer holds every connection open, unanswered; a held one waits for release().
    explicit HttpServer(std::string answer, bool held = false) : answer(std::move(answer))
    {
        if (!held || pipe(releasePipe) != 0)
            releasePipe[0] = releasePipe[1] = -1;
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listenFd, 4) == 0 &&
            getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (pipe(stopPipe) == 0)
            thread = std::thread([this] { serve(); });
    }
    ~HttpServer()
    {
        if (thread.joinable()) {
            (void)!write(stopPipe[1], "x", 1);
            thread.join();
        }
        for (const int fd : {stopPipe[0], stopPipe[1], releasePipe[0], releasePipe[1]})
            if (fd >= 0)
                close(fd);
        close(listenFd);
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void release() { (void)!write(releasePipe[1], "x", 1); }

    // The answer to the connections made from now on.
    void setAnswer(std::string text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        answer = std::move(text);
    }

    static std::string ok(const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    std::vector<std::string> requestLines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    size_t connections() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return accepted;
    }

    unsigned short port = 0;

private:
    // Waits for the socket or the stop; false on the stop.
    bool wait(int fd) const
    {
        pollfd fds[] = {{fd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        while (poll(fds, 2, -1) < 0) {
        }
        return !(fds[1].revents & POLLIN);
    }
    void serve()
    {
        while (wait(listenFd)) {
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++accepted;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && wait(fd)) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request.substr(0, request.find("\r\n")));
                reply = answer;
            }
            if (reply.empty() || (releasePipe[0] >= 0 && !wait(releasePipe[0]))) {
                wait(stopPipe[0]);
                close(fd);
                return;
            }
            (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR);
            // Lets the client read to the end before the connection goes.
            while (wait(fd) && recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            close(fd);
        }
    }

    std::string answer;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    int releasePipe[2] = {-1, -1};
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    size_t accepted = 0;
    std::thread thread;
};
