#pragma once
// A process that the program under test did not start, in a session of its own like the processes
// that leave a tree: ending a tree must leave it running. Killed and reaped when the object goes.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

class Bystander {
public:
    Bystander()
    {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        char sleep[] = "sleep";
        char seconds[] = "300";
        char* argv[] = {sleep, seconds, nullptr};
        char* envp[] = {nullptr};
        EXPECT_EQ(posix_spawnp(&process, "sleep", nullptr, &attributes, argv, envp), 0);
        posix_spawnattr_destroy(&attributes);
    }
    ~Bystander()
    {
        if (process > 0) {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
    }
    Bystander(const Bystander&) = delete;
    Bystander& operator=(const Bystander&) = delete;

    pid_t pid() const { return process; }

private:
    pid_t process = 0;
};
