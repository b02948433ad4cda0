#pragma once
// Gives this test process an agent port of its own, so its runs never meet another process's agent
// server (another test program, or a Vanquil the developer is running).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class AgentPortEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The kernel's choice of a free port; it stays free in practice, as new ephemeral ports rotate.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        close(fd);
        ASSERT_TRUE(bound);
        setenv("VANQUIL_AGENT_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    }
};
