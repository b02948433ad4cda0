#pragma once
// Helpers of the project and run-filter tests.

#include "support/temp_dir.h"

#include "vqproject.h"

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(VANQUIL_TEST_DATA) / "project" / name;
}

inline wxString wx(const std::filesystem::path& path)
{
    return wxString(path.string());
}

// Runs check in a child process without root's privileges (as "nobody" when we are root, so
// that permission bits are honoured) and answers its exit status; -1 when it did not exit.
inline int runUnprivileged(const std::function<int()>& check)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(99);
        _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that the unprivileged child may enter and write.
inline void openToEveryone(const std::filesystem::path& folder)
{
    std::filesystem::permissions(folder, std::filesystem::perms::all);
}

// The hierarchy paths of all nodes in tree order, starting at the root.
inline std::vector<std::string> allPaths(VqProject& project)
{
    std::vector<std::string> paths;
    for (VqProjectNode node = project.getRootNode(); !node.isNull();) {
        paths.push_back(node.getHierarchyPath().ToStdString());
        VqProjectNode child = node.getChild();
        if (!child.isNull()) {
            node = child;
            continue;
        }
        while (!node.isNull() && !node.isRoot() && node.getNext().isNull())
            node = node.getParent();
        node = node.isNull() || node.isRoot() ? VqProjectNode() : node.getNext();
    }
    return paths;
}
