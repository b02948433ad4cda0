#pragma once
// The Vanquil program started as a shell starts a job: in a process group of its own, with the
// signals' default handling (or some of them ignored, as nohup ignores SIGHUP), in a folder that is
// also its home, without a display. Its standard output goes to the folder's "stdout" and its
// standard error to "stderr", or each to a descriptor given. A job still running when the object goes
// is killed with its group. Another program of ours can be started so too.

#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

class BatchJob {
public:
    BatchJob() = default;
    ~BatchJob()
    {
        if (pid_ > 0 && !status) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    BatchJob(const BatchJob&) = delete;
    BatchJob& operator=(const BatchJob&) = delete;

    // settings: "NAME=value" on top of ours, HOME, XDG_* and DISPLAY left out. output, errorOutput:
    // standard output's and standard error's descriptors, -1 for the folder's "stdout" and "stderr".
    bool start(const std::filesystem::path& folder, const std::vector<std::string>& args,
               const std::vector<std::string>& settings = {}, const std::vector<int>& ignored = {}, int output = -1,
               int errorOutput = -1)
    {
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        std::vector<std::string> environment = {"HOME=" + folder.string(),
                                                "XDG_STATE_HOME=" + (folder / "state").string(),
                                                "XDG_CONFIG_HOME=" + (folder / "config").string()};
        environment.insert(environment.end(), settings.begin(), settings.end());
        for (char** entry = environ; *entry; ++entry) {
            const std::string setting = *entry;
            const std::string name = setting.substr(0, setting.find('='));
            bool overridden = false;
            for (const std::string& own : settings)
                overridden = overridden || own.compare(0, name.size() + 1, name + "=") == 0;
            if (name != "DISPLAY" && name != "HOME" && !name.starts_with("XDG_") && !overridden)
                environment.push_back(setting);
        }
        std::vector<char*> envp;
        for (std::string& setting : environment)
            envp.push_back(setting.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output >= 0)
            posix_spawn_file_actions_adddup2(&files, output, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (folder / "stdout").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorOutput >= 0)
            posix_spawn_file_actions_adddup2(&files, errorOutput, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (folder / "stderr").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t byDefault;
        sigemptyset(&byDefault);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
            sigaddset(&byDefault, signal);
        for (const int signal : ignored)
            sigdelset(&byDefault, signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &byDefault);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // The child takes the ignored handling along; this process has its own back at once.
        std::vector<struct sigaction> before(ignored.size());
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (size_t i = 0; i < ignored.size(); ++i)
            sigaction(ignored[i], &ignore, &before[i]);
        status.reset();
        hung_ = false;
        started = std::chrono::steady_clock::now();
        const int failed = posix_spawn(&pid_, program.c_str(), &files, &attributes, argv.data(), envp.data());
        for (size_t i = 0; i < ignored.size(); ++i)
            sigaction(ignored[i], &before[i], nullptr);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        return failed == 0;
    }

    pid_t pid() const { return pid_; }

    // Whether the program has ended; its status is then kept, and its process id no longer names it.
    bool ended()
    {
        if (status)
            return true;
        int got = 0;
        if (wait4(pid_, &got, WNOHANG, &usage_) != pid_)
            return false;
        status = got;
        finished = std::chrono::steady_clock::now();
        return true;
    }
    // To the program's process group, as a terminal sends Ctrl+C, or to the program alone; nothing
    // once it has ended.
    void send(int signal, bool toGroup = false)
    {
        if (!status)
            kill(toGroup ? -pid_ : pid_, signal);
    }
    // The program's wait status once it has ended; ended as hung (hung() tells) after the time given.
    int endStatus(std::chrono::milliseconds patience = std::chrono::minutes(3))
    {
        if (!waitUntil([&] { return ended(); }, patience, std::chrono::milliseconds(10))) {
            send(SIGKILL, true);
            waitpid(pid_, nullptr, 0);
            status = -1;
            hung_ = true;
        }
        return *status;
    }
    bool hung() const { return hung_; }
    // Once it has ended: how long it ran, and the most memory it held at once.
    std::chrono::duration<double> runTime() const { return finished - started; }
    long peakKilobytes() const { return usage_.ru_maxrss; }

    static int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

    std::string program = VANQUIL_PATH;

private:
    pid_t pid_ = 0;
    std::optional<int> status;
    bool hung_ = false;
    struct rusage usage_ {};
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point finished;
};
