#include "runner/agentpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// An IPv4 end as the kernel's tables print it: the address's four bytes as one number in this
// machine's byte order, and the port.
std::string tableEnd(uint32_t address, uint16_t port, bool ipv6Table)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s%08X:%04X", ipv6Table ? "0000000000000000FFFF0000" : "",
                  static_cast<unsigned>(address), static_cast<unsigned>(port));
    return text;
}

uint64_t inodeInTable(const char* table, const std::string& local, const std::string& remote)
{
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, localEnd, remoteEnd, state, queues, timer, retransmits, uid, timeout;
        uint64_t inode = 0;
        fields >> slot >> localEnd >> remoteEnd >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (fields && inode != 0 && localEnd == local && remoteEnd == remote)
            return inode;
    }
    return 0;
}

} // namespace

std::optional<TcpEnds> tcpEndsOf(int fd)
{
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t localLength = sizeof local;
    socklen_t peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || local.sin_family != AF_INET ||
        peer.sin_family != AF_INET)
        return std::nullopt;
    return TcpEnds{local.sin_addr.s_addr, ntohs(local.sin_port), peer.sin_addr.s_addr, ntohs(peer.sin_port)};
}

uint64_t peerSocketInode(const TcpEnds& ends)
{
    // The peer's socket is the one whose own end is the peer's, and whose far end is ours. A peer that
    // connected from an IPv6 socket shows in the second table, its IPv4 address mapped.
    for (const bool ipv6 : {false, true}) {
        const uint64_t inode = inodeInTable(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp",
                                            tableEnd(ends.peerAddress, ends.peerPort, ipv6),
                                            tableEnd(ends.localAddress, ends.localPort, ipv6));
        if (inode != 0)
            return inode;
    }
    return 0;
}

bool holdsSocket(pid_t pid, uint64_t inode)
{
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::error_code error;
    for (std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && fd != end; fd.increment(error)) {
        std::error_code readError;
        if (std::filesystem::read_symlink(fd->path(), readError).native() == wanted)
            return true;
    }
    return false;
}
