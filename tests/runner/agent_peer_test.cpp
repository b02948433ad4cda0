// The other end of a connection on this machine, found by the socket a process holds: the process
// that connected holds it, this one (which holds the accepting end) does not, and once the connecting
// process is gone nobody does.

#include "runner/agentpeer.h"
#include "support/event_loop.h"
#include "support/process_gone.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// A listening socket on the loopback address, on a port the system chose.
int listenOnLoopback(sockaddr_in& address)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return fd;
}

// A child that connects to the address from a socket of the family given, and waits to be killed.
pid_t connectingChild(const sockaddr_in& address, bool ipv6)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only what is safe between fork and exec in a program with threads.
    int fd = -1;
    if (ipv6) {
        sockaddr_in6 mapped{};
        mapped.sin6_family = AF_INET6;
        mapped.sin6_port = address.sin_port;
        mapped.sin6_addr.s6_addr[10] = 0xff;
        mapped.sin6_addr.s6_addr[11] = 0xff;
        memcpy(&mapped.sin6_addr.s6_addr[12], &address.sin_addr, 4);
        fd = socket(AF_INET6, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&mapped), sizeof mapped) != 0)
            _exit(2);
    } else {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
    }
    for (;;)
        pause();
}

class AgentPeer : public testing::TestWithParam<bool> {};

} // namespace

TEST_P(AgentPeer, TheConnectingProcessHoldsThePeersSocketUntilItIsGone)
{
    if (GetParam()) {
        const int probe = socket(AF_INET6, SOCK_STREAM, 0);
        if (probe < 0)
            GTEST_SKIP() << "no IPv6 sockets here";
        close(probe);
    }
    sockaddr_in address{};
    const int server = listenOnLoopback(address);
    ASSERT_GE(server, 0);
    const pid_t child = connectingChild(address, GetParam());
    ASSERT_GT(child, 0);
    int accepted = -1;
    ASSERT_TRUE(waitUntil([&] {
        accepted = accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return accepted >= 0 || waitpid(child, nullptr, WNOHANG) == child;
    }));
    ASSERT_GE(accepted, 0) << "the child could not connect";

    const std::optional<TcpEnds> ends = tcpEndsOf(accepted);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->localPort, ntohs(address.sin_port));
    EXPECT_EQ(ends->peerAddress, htonl(INADDR_LOOPBACK));
    const uint64_t inode = peerSocketInode(*ends);
    ASSERT_NE(inode, 0u);
    EXPECT_TRUE(holdsSocket(child, inode));
    // This process holds the other end, and the listening socket; not the peer's.
    EXPECT_FALSE(holdsSocket(getpid(), inode));

    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(holdsSocket(child, inode));
    EXPECT_EQ(peerSocketInode(*ends), 0u);
    close(accepted);
    close(server);
}

INSTANTIATE_TEST_SUITE_P(Families, AgentPeer, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Ipv6Mapped" : "Ipv4"; });

TEST(AgentPeerOther, DescriptorsThatAreNoConnectedIpv4SocketHaveNoEnds)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(tcpEndsOf(pipeEnds[0]));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    sockaddr_in address{};
    const int server = listenOnLoopback(address);
    ASSERT_GE(server, 0);
    EXPECT_FALSE(tcpEndsOf(server));
    close(server);
    // A peer that is not on this machine, as far as the tables tell: no socket of it is found.
    EXPECT_EQ(peerSocketInode(TcpEnds{htonl(INADDR_LOOPBACK), 1, htonl(0x0a000001), 2}), 0u);
}
