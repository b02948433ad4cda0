#pragma once
// Gives this test process an agent port of its own, so its runs never meet another process's agent
// server (another test program, or a Vanquil the developer is running).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

// A socket listening on the port at the address, or -1.
inline int listenOn(unsigned short port, in_addr_t hostAddress)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostAddress);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0)
        return fd;
    close(fd);
    return -1;
}

class AgentPortEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const unsigned short port = freePortBelowEphemeral();
        ASSERT_NE(port, 0);
        setenv("VANQUIL_AGENT_PORT", std::to_string(port).c_str(), 1);
    }

private:
    // Below the range the kernel hands to connecting sockets: a test agent's own end of a connection,
    // or one lingering after it, would otherwise take the port while the server is closed. Spread by
    // process id, so that test programs running side by side pick different ports.
    static unsigned short freePortBelowEphemeral()
    {
        int ephemeralFirst = 32768;
        std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralFirst;
        const int first = 10000;
        const int count = ephemeralFirst - first;
        if (count <= 0)
            return 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int port = first + static_cast<int>((getpid() * 7919L + attempt * 127L) % count);
            if (canListenOn(static_cast<unsigned short>(port)))
                return static_cast<unsigned short>(port);
        }
        return 0;
    }
    static bool canListenOn(unsigned short port)
    {
        const int fd = listenOn(port, INADDR_ANY);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }
};
