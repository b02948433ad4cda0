#include "vqs/vqprocessstatus.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that ends at once with the given status (or signal) and stays a zombie until reaped.
pid_t zombieChild(int status, int signal)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (signal)
            raise(signal);
        _exit(status);
    }
    // Wait until it has exited, without reaping it.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    return pid;
}

TEST(GetProcessStatus, OwnProcessRuns)
{
    bool terminated = true;
    int exitCode = 1234;
    EXPECT_TRUE(getProcessStatus(getpid(), terminated, exitCode));
    EXPECT_FALSE(terminated);
    EXPECT_EQ(exitCode, 1234);
}

TEST(GetProcessStatus, UnknownProcessIsFalseAndLeavesOutputs)
{
    bool terminated = true;
    int exitCode = 1234;
    // Above the largest process id the kernel hands out (pid_max is at most 2^22).
    EXPECT_FALSE(getProcessStatus(4194305 + 10, terminated, exitCode));
    EXPECT_FALSE(getProcessStatus(0, terminated, exitCode));
    EXPECT_FALSE(getProcessStatus(-1, terminated, exitCode));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(exitCode, 1234);
}

TEST(GetProcessStatus, ZombieCountsAsTerminatedWithItsExitCode)
{
    const pid_t pid = zombieChild(7, 0);
    bool terminated = false;
    int exitCode = 0;
    EXPECT_TRUE(getProcessStatus(pid, terminated, exitCode));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(exitCode, 7);
    // The status is left for the owner to collect.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(GetProcessStatus, ZombieEndedBySignalReportsMinusSignal)
{
    const pid_t pid = zombieChild(0, SIGTERM);
    bool terminated = false;
    int exitCode = 0;
    EXPECT_TRUE(getProcessStatus(pid, terminated, exitCode));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(exitCode, -SIGTERM);
    waitpid(pid, nullptr, 0);
}

TEST(GetProcessStatus, ZombieOfAnotherParentIsTerminatedToo)
{
    // The grandchild becomes a zombie of our child, which waits on a pipe before reaping it.
    int toParent[2];
    int release[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0)
            _exit(5);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(grandchild), &info, WEXITED | WNOWAIT);
        (void)!write(toParent[1], &grandchild, sizeof grandchild);
        char c;
        (void)!read(release[0], &c, 1);
        waitpid(grandchild, nullptr, 0);
        _exit(0);
    }
    pid_t grandchild = 0;
    ASSERT_EQ(read(toParent[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    bool terminated = false;
    int exitCode = 0;
    EXPECT_TRUE(getProcessStatus(grandchild, terminated, exitCode));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(exitCode, 5);
    (void)!write(release[1], "x", 1);
    waitpid(child, nullptr, 0);
    for (int fd : {toParent[0], toParent[1], release[0], release[1]})
        close(fd);
}

TEST(WxAttachProcess, IsNotAvailable)
{
    EXPECT_FALSE(wxAttachProcess(getpid(), nullptr));
}

} // namespace
