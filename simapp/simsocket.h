#pragma once
// The program's one TCP connection, on plain POSIX sockets: blocking calls bounded by deadlines.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class SimSocket {
public:
    using Clock = std::chrono::steady_clock;

    SimSocket() = default;
    ~SimSocket();
    SimSocket(const SimSocket&) = delete;
    SimSocket& operator=(const SimSocket&) = delete;

    // False with the reason when no connection could be made.
    [[nodiscard]] bool connectTo(const std::string& host, unsigned short port, std::string& error);
    // Writes every byte unless the peer stops taking them until the deadline or the connection breaks.
    [[nodiscard]] bool sendAll(const std::vector<unsigned char>& bytes, Clock::time_point deadline, std::string& error);
    // What arrives before the deadline: false on an error or at the deadline, true with no bytes when
    // the peer closed.
    [[nodiscard]] bool receive(std::vector<unsigned char>& bytes, Clock::time_point deadline, std::string& error);
    void close();

private:
    int fd = -1;
};
