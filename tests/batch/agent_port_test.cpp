// The agent port a test process takes for its runs: never one that another test process holds, never
// one that something listens on, and free again once its process has ended.
#include "support/agent_port.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// A test process of its own that takes a port as a test program does, from the start given, and
// holds it until this object goes.
class PortTaker {
public:
    explicit PortTaker(long spread)
    {
        int fromTaker[2];
        if (pipe(fromTaker) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fromTaker[0]);
            const unsigned short port = lockFreeAgentPort(spread).port;
            if (write(fromTaker[1], &port, sizeof port) != sizeof port)
                _exit(1);
            for (;;)
                pause();
        }
        // Closed before any later taker starts: only this one's process can write to it.
        close(fromTaker[1]);
        if (pid < 0 || read(fromTaker[0], &taken, sizeof taken) != sizeof taken)
            taken = 0;
        close(fromTaker[0]);
    }
    ~PortTaker()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    PortTaker(const PortTaker&) = delete;
    PortTaker& operator=(const PortTaker&) = delete;

    unsigned short port() const { return taken; }

private:
    pid_t pid = -1;
    unsigned short taken = 0;
};

// A start of its own: the sequence of ports no running test program begins with.
long ownSpread()
{
    return getpid() + 1000003L;
}

// Regression: a port was only checked to be free, so test processes that chose before either of them
// listened took the same one, and a run failed with "Could not listen on port".
TEST(AgentPort, ProcessesThatStartAlikeNeverTakeTheSamePort)
{
    std::vector<std::unique_ptr<PortTaker>> takers;
    std::set<unsigned short> ports;
    for (int i = 0; i < 4; ++i) {
        takers.push_back(std::make_unique<PortTaker>(ownSpread()));
        EXPECT_NE(takers.back()->port(), 0);
        ports.insert(takers.back()->port());
    }
    EXPECT_EQ(ports.size(), takers.size());
    // Nor this process's own.
    EXPECT_EQ(ports.count(static_cast<unsigned short>(std::stoi(std::getenv("VANQUIL_AGENT_PORT")))), 0u);
}

TEST(AgentPort, APortIsFreeAgainOnceItsProcessEndedUnlessSomethingListensThere)
{
    auto first = std::make_unique<PortTaker>(ownSpread());
    const unsigned short port = first->port();
    ASSERT_NE(port, 0);
    first.reset();
    EXPECT_EQ(PortTaker(ownSpread()).port(), port);

    const int listening = listenOn(port, INADDR_ANY);
    ASSERT_GE(listening, 0);
    const PortTaker next(ownSpread());
    close(listening);
    EXPECT_NE(next.port(), 0);
    EXPECT_NE(next.port(), port);
}

} // namespace
