#pragma once
// Gives this test process an agent port of its own, so its runs never meet another process's agent
// server (another test program, or a Vanquil the developer is running).
//
// The program opens its server anew with each launch, so no port can be held open for it: a port is
// taken by a lock instead, a file per port in a folder that every test process shares, held until the
// process ends. Another test process passes over a locked port; a port something listens on is passed
// over too, since a run there could not listen on it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The folder of the ports' locks: one for every user, as /tmp is, since the unprivileged tests run beside
// root's.
inline const char* agentPortLockFolder()
{
    return "/tmp/vanquil-test-ports";
}

// "what path: reason" for errno.
inline std::string describedFailure(const char* what, const std::string& path)
{
    std::string text = what;
    text += ' ';
    text += path;
    text += ": ";
    text += std::strerror(errno);
    return text;
}

// The port chosen, or 0 with the reason.
struct AgentPortChoice {
    unsigned short port = 0;
    std::string failure;
};

// Locks the first port of a sequence spread by spread (test programs running side by side start at
// different ports) that no other test process has locked and nothing listens on. The lock is held
// until this process ends, whichever way it ends; its descriptor is close-on-exec, so no program a
// test starts takes it along. Ports below the range the kernel hands to connecting sockets: a test
// agent's own end of a connection, or one lingering after it, would otherwise take the port while the
// server is closed.
inline AgentPortChoice lockFreeAgentPort(long spread = getpid())
{
    int ephemeralFirst = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralFirst;
    const int first = 10000;
    const int count = ephemeralFirst - first;
    if (count <= 0)
        return {0, "no ports below the ephemeral range"};
    const std::string folder = agentPortLockFolder();
    if (mkdir(folder.c_str(), 01777) == 0)
        chmod(folder.c_str(), 01777); // past the umask
    else if (errno != EEXIST)
        return {0, describedFailure("cannot make", folder)};
    std::string unopened;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = static_cast<unsigned short>(first + (spread * 7919L + attempt * 127L) % count);
        const std::string lockPath = folder + '/' + std::to_string(port);
        const int lock = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lock < 0) {
            // Another user's, made under a narrow umask and not yet opened up.
            unopened = describedFailure("; cannot open", lockPath);
            continue;
        }
        // Readable for every user whatever the umask: a read-only descriptor takes the lock.
        fchmod(lock, 0644);
        if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
            close(lock);
            continue;
        }
        const int probe = listenOn(port, INADDR_ANY);
        if (probe >= 0) {
            close(probe);
            return {port, ""};
        }
        close(lock);
    }
    unopened.insert(0, "every port tried is locked or taken");
    return {0, unopened};
}

class AgentPortEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const AgentPortChoice choice = lockFreeAgentPort();
        ASSERT_NE(choice.port, 0) << "no agent port: " << choice.failure;
        setenv("VANQUIL_AGENT_PORT", std::to_string(choice.port).c_str(), 1);
    }
};
