#pragma once
// Plain loopback sockets for the agent benchmarks: whole reads and writes, an agent that answers every
// frame at once, a connected pair, and the raw ping-pong that the agent connection's rates are read
// beside.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vqagentcmd.h"
#include "vqmessage.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

inline bool readExactly(int fd, unsigned char* to, size_t size)
{
    while (size > 0) {
        const ssize_t n = recv(fd, to, size, 0);
        if (n <= 0)
            return false;
        to += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool writeAll(int fd, const unsigned char* from, size_t size)
{
    return send(fd, from, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// Answers every frame with a 768 of the same id carrying `payload`, until the connection closes.
inline void playAgent(int fd, const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> frame(8);
    std::vector<unsigned char> reply =
        frameOf(VqMessage(0, acReplyOk, payload.data(), static_cast<int32_t>(payload.size())));
    while (readExactly(fd, frame.data(), 4)) {
        const uint32_t length = getWord(frame.data());
        frame.resize(4 + length);
        if (!readExactly(fd, frame.data() + 4, length))
            return;
        std::copy(frame.begin() + 4, frame.begin() + 8, reply.begin() + 4);
        if (!writeAll(fd, reply.data(), reply.size()))
            return;
    }
}

// A listening socket on a free loopback port and a connected pair of plain sockets through it.
struct LoopbackPair {
    LoopbackPair()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        listen(listener, 1);
        client = socket(AF_INET, SOCK_STREAM, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        server = accept(listener, nullptr, nullptr);
        close(listener);
        const int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~LoopbackPair()
    {
        close(client);
        close(server);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    int client = -1;
    int server = -1;
};

// The raw ping-pong's far end: answers each 40-byte request with 24 bytes until the connection closes.
inline void answerRawPings(int fd)
{
    unsigned char request[40];
    const unsigned char reply[24] = {};
    while (readExactly(fd, request, sizeof request) && writeAll(fd, reply, sizeof reply)) {
    }
}

// The raw ping-pong's near end: roundTrips round trips per iteration.
inline void sendRawPings(benchmark::State& state, int fd, int roundTrips)
{
    const unsigned char request[40] = {};
    unsigned char reply[24];
    for (auto _ : state) {
        for (int i = 0; i < roundTrips; ++i) {
            writeAll(fd, request, sizeof request);
            readExactly(fd, reply, sizeof reply);
        }
    }
    state.SetItemsProcessed(state.iterations() * roundTrips);
}

// Round trips of a 40-byte request and a 24-byte reply between two threads, roundTrips per iteration.
inline void rawLoopbackPingPong(benchmark::State& state, int roundTrips)
{
    const LoopbackPair pair;
    std::thread agent([&] { answerRawPings(pair.server); });
    sendRawPings(state, pair.client, roundTrips);
    shutdown(pair.client, SHUT_RDWR);
    agent.join();
}
