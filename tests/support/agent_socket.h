#pragma once
// The agent's end of an agent connection as a plain loopback socket: bytes written as given, and the
// frames the system wrote, read without waiting.

#include "vqmessage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A frame the system wrote, as the agent reads it.
struct AgentFrame {
    uint32_t id;
    int32_t cmd;
    Bytes payload;
};

class AgentSocket {
public:
    explicit AgentSocket(unsigned short port) : fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Each write its own segment, so that splits reach the messenger as written.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~AgentSocket() { close(fd); }
    AgentSocket(const AgentSocket&) = delete;
    AgentSocket& operator=(const AgentSocket&) = delete;

    // Blocks while the system's socket is full; false once the system has closed its end.
    bool write(const Bytes& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Takes what has arrived, without waiting.
    void poll()
    {
        unsigned char buffer[65536];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.insert(received.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ended = true;
            if (n == 0 || errno != EINTR)
                return;
        }
    }
    bool closedBySystem()
    {
        poll();
        return ended;
    }
    // The complete frames received so far, taken out of `received`.
    std::vector<AgentFrame> takeFrames()
    {
        poll();
        std::vector<AgentFrame> frames;
        size_t at = 0;
        while (received.size() - at >= 4) {
            const uint32_t length = getWord(received.data() + at);
            if (received.size() - at - 4 < length)
                break;
            const unsigned char* body = received.data() + at + 4;
            frames.push_back({getWord(body), static_cast<int32_t>(getWord(body + 4)), Bytes(body + 8, body + length)});
            at += 4 + length;
        }
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at));
        return frames;
    }

    const int fd;
    Bytes received;
    bool ended = false;
};

// Whether something listens on the loopback port: tried with a connection that is closed at once.
inline bool agentPortListening(unsigned short port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}
