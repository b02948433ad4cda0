#pragma once
// Starts a program with as many arguments as a program may take, so that each exec that hands them
// on takes a while (tens of milliseconds) to put the next program in place: long enough for a test
// to act while it is under way.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// `words` followed by that many arguments "x", with `environment`, leading a process group of its own
// as the program's own starts do; `input` becomes its standard input. The stack's bound, a quarter of
// which the arguments may take, is raised while it starts. Its pid, or 0.
inline pid_t spawnWithManyArguments(std::vector<std::string> words, std::vector<std::string> environment, int input)
{
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    const rlimit ownStack = stack;
    stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, 32 * 1024 * 1024);
    setrlimit(RLIMIT_STACK, &stack);
    // Each argument takes its text and a pointer to it; at most 6 MB, whatever the bound.
    const rlim_t room = std::min<rlim_t>(stack.rlim_cur / 4, 6 * 1024 * 1024) - 256 * 1024;
    words.resize(words.size() + room / (sizeof "x" + sizeof(char*)), "x");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& setting : environment)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input, STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    setrlimit(RLIMIT_STACK, &ownStack);
    return spawned == 0 ? pid : 0;
}
