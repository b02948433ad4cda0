#include "vqcapture.h"

#include "vqs/vqsinheritance.h"
#include "vqs/vqsprocesstree.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

using Omrel::VQS::ProcessTracker;
using Omrel::VQS::TreeRoot;
using Clock = std::chrono::steady_clock;

constexpr auto waitSlice = std::chrono::milliseconds(50);
// How long a helper that could not be killed is waited for once it was ended.
constexpr auto reapPatience = std::chrono::seconds(1);

// Our environment with the mark of the helper's tree, byte for byte.
std::vector<std::string> markedEnvironment(uint32_t mark)
{
    const auto [name, value] = ProcessTracker::get().markVariable(mark);
    const std::string assignment = name + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, assignment.c_str(), assignment.size()) != 0)
            entries.emplace_back(*entry);
    entries.push_back(assignment + value);
    return entries;
}

// As posix_spawnp: 0, or the error.
int spawnHelper(const std::vector<std::string>& argv, int output, uint32_t mark, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Whatever another thread opened without the close-on-exec mark an instant ago is not its own.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that it ends with what it started. Signals as this program's caller
    // gave them, whichever thread starts it and whatever this program handles for itself.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &Omrel::VQS::callersSignalMask());
    posix_spawnattr_setsigdefault(&attributes, &Omrel::VQS::signalsNotIgnoredByCaller());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment = markedEnvironment(mark);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// Takes what the pipe holds now, up to one byte past the bound; false once it is at its end.
bool takeAvailable(int fd, std::string& output, size_t bound)
{
    char buffer[4096];
    while (output.size() <= bound) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, bound + 1 - output.size()));
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            return false;
        else if (errno != EINTR)
            return true;
    }
    return true;
}

// Reaps the helper once it was ended; one that could not be killed is left after a while.
void reapEnded(pid_t pid)
{
    ::kill(pid, SIGKILL);
    const auto giveUp = Clock::now() + reapPatience;
    while (waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < giveUp)
        poll(nullptr, 0, 10);
}

} // namespace

CaptureOutcome runAndCapture(const std::vector<std::string>& argv, std::string& output, const CaptureBounds& bounds,
                             const std::function<bool()>& stopped)
{
    output.clear();
    if (argv.empty())
        return CaptureOutcome::failed;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return CaptureOutcome::failed;
    // Only our end waits for nothing: the helper writes as it would to any pipe.
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    pid_t pid = 0;
    int spawned = 0;
    ProcessTracker& tracker = ProcessTracker::get();
    const TreeRoot root = tracker.start(true, [&](uint32_t mark) {
        spawned = spawnHelper(argv, pipeFds[1], mark, pid);
        return spawned == 0 ? pid : 0;
    });
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return CaptureOutcome::failed;
    }
    const auto deadline = Clock::now() + bounds.time;
    CaptureOutcome outcome = CaptureOutcome::answered;
    bool exited = false;
    bool open = true;
    int status = 0;
    for (;;) {
        exited = exited || waitpid(pid, &status, WNOHANG) == pid;
        // Once it has exited, what it wrote is in the pipe: a process it left may hold the pipe open.
        if (open)
            open = takeAvailable(pipeFds[0], output, bounds.output);
        if (output.size() > bounds.output) {
            outcome = CaptureOutcome::tooLong;
            break;
        }
        if (exited)
            break;
        if (stopped && stopped()) {
            outcome = CaptureOutcome::stopped;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            outcome = CaptureOutcome::timedOut;
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        const auto slice = std::min<Clock::duration>(waitSlice, deadline - now);
        poll(&readable, open ? 1 : 0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
    }
    close(pipeFds[0]);
    if (outcome != CaptureOutcome::answered) {
        output.resize(std::min(output.size(), bounds.output));
        tracker.end(root);
        if (!exited)
            reapEnded(pid);
        return outcome;
    }
    tracker.setEndsWithProgram(root, false);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CaptureOutcome::answered : CaptureOutcome::failed;
}
