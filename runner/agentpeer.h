#pragma once
// The other end of an agent's connection on this machine: whether a process holds that end's
// socket, so that ending the process is known to take the agent along. Read from /proc; an end
// on another machine, or a process whose descriptors cannot be read, holds nothing known.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

// A TCP connection over IPv4 as one side sees it: addresses as the socket API stores them (network
// order), ports as numbers.
struct TcpEnds {
    uint32_t localAddress = 0;
    uint16_t localPort = 0;
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
};

// The ends of a connected IPv4 TCP socket; none for any other descriptor.
std::optional<TcpEnds> tcpEndsOf(int fd);

// The inode of the socket at the peer's end of the connection, when that end is on this machine; 0
// when it is not found.
uint64_t peerSocketInode(const TcpEnds& ends);

// Whether the process holds the socket of that inode among its descriptors.
bool holdsSocket(pid_t pid, uint64_t inode);
