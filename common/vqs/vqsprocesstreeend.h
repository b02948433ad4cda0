#pragma once
// Ending a process this program started together with everything it started: the processes of its
// process group and those that descend from it, also ones that left its group or its session, and
// the orphans this program adopted that carry its mark. Each is stopped as it is found, so that none
// starts another unseen, and all are killed once all have stopped and no more are found. System calls
// and the caller's storage alone: the handler of a signal ends trees this way too.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace Omrel::VQS {

struct TreeRoot {
    pid_t leader = 0;         // the process started, which leads a process group of its id
    uint64_t leaderStart = 0; // its start (procfs::ProcStat::start); 0 when it was never seen
    uint32_t mark = 0;        // the mark its descendants carry (procfs::treeMarkVariable)
};

// A process recorded as a descendant while its parent lived: an orphan that left its group and
// carries no mark is known by this alone.
struct TreeMember {
    pid_t pid = 0;
    uint64_t start = 0;
};

struct TreeEnding {
    int leaders = 0; // leaders that were alive and were killed
    int others = 0;  // the other processes killed
};

// Sees what an end has found, stopped, before any of it is killed; context is the caller's.
using StoppedTreeInspector = void (*)(const TreeMember* found, size_t count, void* context);

// Ends the trees of the roots. `space` holds what is found; a process found when it is full is left
// running. What it found has stopped before it is killed; a process that does not stop within a
// second is killed as it is. inspect, when given, sees it all stopped first.
TreeEnding endTrees(const TreeRoot* roots, size_t rootCount, const TreeMember* known, size_t knownCount,
                    TreeMember* space, size_t spaceSize, StoppedTreeInspector inspect = nullptr,
                    void* context = nullptr);

// Called, when set, once an end has found everything it ends and before it kills any of it: tests
// stand in there for a machine that holds the ending thread up. Only what a signal handler may do.
extern void (*beforeTreeKills)();

} // namespace Omrel::VQS
