#pragma once
// The processes this program starts, each the root of a tree of what it starts in turn. A start
// gives the new process a mark in its environment, which its descendants inherit. This program
// makes itself the reaper of the orphans among those descendants, so that none escapes to init:
// a thread records descendants while their parents live (also those that leave the root's process
// group or session), adopts orphans by their mark or their group, and reaps an adopted orphan that
// ended by its own id; a wait for any child would take the toolkit's. A tree is ended on request
// (vqsprocesstreeend.h), and the trees that end with the program are published for the handler of
// a signal (vqsprocessgroups.h).

#include "vqs/vqsprocesstreeend.h"
#include "vqs/vqsprocfs.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Omrel::VQS {

class ProcessTracker {
public:
    static ProcessTracker& get();

    ProcessTracker(const ProcessTracker&) = delete;
    ProcessTracker& operator=(const ProcessTracker&) = delete;

    // Starts the root of a new tree: spawn starts it with the tree's mark and returns its id (0 or less:
    // nothing started). A tree that ends with the program is ended when a signal ends the program at
    // once.
    TreeRoot start(bool endsWithProgram, const std::function<pid_t(uint32_t mark)>& spawn);
    // The variable and its value that give the new process the mark, with the marks this program
    // itself inherited before it.
    std::pair<std::string, std::string> markVariable(uint32_t mark) const;
    // Gives our own environment the mark, for a start through a starter that hands on our
    // environment as it is; 0 puts back what we inherited. Main thread. The variable's entry is
    // rewritten in place: no other thread reads its value, and a child started meanwhile by another
    // thread with our environment leaves the variable out (vqcapture.cpp).
    void markOwnEnvironment(uint32_t mark);
    void setEndsWithProgram(const TreeRoot& root, bool ends);
    // Kills what of the tree still runs, the root included.
    TreeEnding end(const TreeRoot& root);
    // Sees, on the thread that ends a tree, what the end found, stopped, before any of it is killed;
    // empty for none. It runs under the tracker's lock, and starts and ends no process.
    using EndWatcher = std::function<void(const TreeMember* stopped, size_t count)>;
    void watchEnds(EndWatcher watcher);
    // A root has ended and was reaped: a tree of which nothing runs is forgotten now.
    void rootEnded();

private:
    ProcessTracker();
    // Before a start: the mark of the tree it begins.
    uint32_t prepareStart();
    // After the start (pid 0: nothing started).
    TreeRoot started(uint32_t mark, pid_t pid, bool endsWithProgram);

    struct Tree {
        TreeRoot root;
        bool starting = true; // its root is being started: a child of that mark is the root
        bool endsWithProgram = false;
    };
    struct Member {
        uint64_t start = 0;
        uint32_t mark = 0;
    };

    void recordLoop();
    // Takes in what has been started since the last pass and lets go of what has ended. Under `lock`.
    void record();
    void walkFrom(std::vector<std::pair<pid_t, uint32_t>> pending);
    // Whether a child of ours was met whose mark an exec hides for the moment.
    bool adoptChildrenOfOurs(std::vector<std::pair<pid_t, uint32_t>>& pending);
    void forgetEndedTrees();
    void publish() const;
    bool isRoot(pid_t pid, uint64_t start) const;

    const pid_t self;
    std::string inheritedMarks;
    // "NAME=value" as our environment holds it.
    char ownEntry[sizeof procfs::treeMarkVariable + 512] = {};
    mutable std::mutex lock;
    EndWatcher endWatcher;
    std::map<uint32_t, Tree> trees;
    std::map<pid_t, Member> members;
    uint32_t lastMark = 0;
    std::condition_variable wake;
    std::thread recorder;
};

} // namespace Omrel::VQS
