#include "child_ends_first.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> childEndsFirst{false};

} // namespace

ChildEndsFirst::ChildEndsFirst()
{
    childEndsFirst = true;
}

ChildEndsFirst::~ChildEndsFirst()
{
    childEndsFirst = false;
}

// Takes the place of the C library's fork for the whole test program; the toolkit calls it through
// the dynamic linker, which finds the program's own definition first.
extern "C" pid_t fork()
{
    static const auto realFork = reinterpret_cast<pid_t (*)()>(dlsym(RTLD_NEXT, "fork"));
    const pid_t pid = realFork();
    if (pid > 0 && childEndsFirst) {
        siginfo_t info;
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    return pid;
}
