#include "vqs/vqsprocesstreeend.h"

#include "vqs/vqsprocfs.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace Omrel::VQS {

namespace {

// How long an end waits for what it found to stop, and for the programs that an exec is putting in
// place in children of ours that may be orphans of its trees. A loaded machine may hold either up for
// a while; a process that never stops (one waiting for a child it started with vfork, which is
// stopped) is killed when the time is up.
constexpr long settlePatienceNanoseconds = 1'000'000'000;
constexpr timespec nap{0, 1'000'000};

long nanosecondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

class Sweep {
public:
    Sweep(const TreeRoot* roots, size_t rootCount, const TreeMember* known, size_t knownCount, TreeMember* space,
          size_t spaceSize)
        : roots(roots), rootCount(rootCount), known(known), knownCount(knownCount), space(space),
          spaceSize(spaceSize), self(getpid())
    {
    }

    // Passes over all processes, each finding the children of what the one before stopped. A process
    // told to stop may still be in a fork, whose child shows only when it has finished, and stops once
    // it has: the last pass comes after everything found has stopped, and no child of ours that may be
    // an orphan of the trees is still hidden by an exec.
    TreeEnding run(StoppedTreeInspector inspect, void* context)
    {
        const long giveUp = nanosecondsNow() + settlePatienceNanoseconds;
        for (;;) {
            const bool allStopped = everyFoundStopped();
            const size_t before = found;
            unsettled = false;
            procfs::forEachProcess(*this);
            if (found != before)
                continue;
            if ((allStopped && !unsettled) || nanosecondsNow() >= giveUp)
                break;
            nanosleep(&nap, nullptr);
        }
        if (inspect)
            inspect(space, found, context);
        if (beforeTreeKills)
            beforeTreeKills();
        return killFound();
    }

    void operator()(pid_t pid)
    {
        procfs::ProcStat stat;
        if (pid == self || found == spaceSize || holds(pid) || !procfs::readStat(pid, stat) || !stat.living())
            return;
        if (!belongs(pid, stat))
            return;
        space[found++] = {pid, stat.start};
        ::kill(pid, SIGSTOP);
    }

private:
    bool holds(pid_t pid) const
    {
        for (size_t i = 0; i < found; ++i)
            if (space[i].pid == pid)
                return true;
        return false;
    }

    // The leader itself while it is the process started; 0 when the id now names another.
    static bool isLeader(const TreeRoot& root, pid_t pid, const procfs::ProcStat& stat)
    {
        return pid == root.leader && root.leaderStart != 0 && stat.start == root.leaderStart;
    }

    // A group keeps its id from being given to a new process, so members of it are the leader's;
    // but once the group is gone its id may name a newcomer's group.
    static bool groupIsTheLeaders(const TreeRoot& root)
    {
        procfs::ProcStat holder;
        return !procfs::readStat(root.leader, holder) ||
               (root.leaderStart != 0 && holder.start == root.leaderStart);
    }

    bool belongs(pid_t pid, const procfs::ProcStat& stat)
    {
        if (holds(stat.parent))
            return true;
        for (size_t i = 0; i < rootCount; ++i) {
            // Kernel threads have no group: a root that is none has none either.
            if (roots[i].leader > 0 &&
                (isLeader(roots[i], pid, stat) || (stat.group == roots[i].leader && groupIsTheLeaders(roots[i]))))
                return true;
        }
        for (size_t i = 0; i < knownCount; ++i)
            if (known[i].pid == pid && known[i].start == stat.start)
                return true;
        // An orphan that this program adopted: whose parent ended between passes, it is known by its
        // mark alone, also while an exec hides it.
        if (stat.parent != self)
            return false;
        uint32_t mark = 0;
        switch (procfs::readTreeMark(pid, stat, self, mark)) {
        case procfs::TreeMark::carried:
            for (size_t i = 0; i < rootCount; ++i)
                if (roots[i].mark == mark)
                    return true;
            break;
        case procfs::TreeMark::unsettled:
            unsettled = true;
            break;
        case procfs::TreeMark::absent:
            break;
        }
        return false;
    }

    // One that this program may not signal cannot have been told to stop: it is not waited for.
    bool everyFoundStopped() const
    {
        for (size_t i = 0; i < found; ++i)
            if (!procfs::isStopped(space[i].pid, space[i].start) && ::kill(space[i].pid, 0) == 0)
                return false;
        return true;
    }

    TreeEnding killFound() const
    {
        TreeEnding ending;
        for (size_t i = 0; i < found; ++i) {
            const TreeMember& member = space[i];
            procfs::ProcStat stat;
            // Stopped, it cannot have ended unless killed by another; then its id may be given again.
            if (!procfs::readStat(member.pid, stat) || stat.start != member.start)
                continue;
            // One that was ending by itself is not counted: its end was its own.
            const bool endingByItself = !stat.living() || stat.exiting();
            if (::kill(member.pid, SIGKILL) != 0 || endingByItself)
                continue;
            bool leader = false;
            for (size_t r = 0; r < rootCount; ++r)
                leader = leader || isLeader(roots[r], member.pid, stat);
            ++(leader ? ending.leaders : ending.others);
        }
        return ending;
    }

    const TreeRoot* roots;
    size_t rootCount;
    const TreeMember* known;
    size_t knownCount;
    TreeMember* space;
    size_t spaceSize;
    size_t found = 0;
    bool unsettled = false; // a pass met a child of ours whose mark an exec hides
    pid_t self;
};

} // namespace

void (*beforeTreeKills)() = nullptr;

TreeEnding endTrees(const TreeRoot* roots, size_t rootCount, const TreeMember* known, size_t knownCount,
                    TreeMember* space, size_t spaceSize, StoppedTreeInspector inspect, void* context)
{
    return Sweep(roots, rootCount, known, knownCount, space, spaceSize).run(inspect, context);
}

} // namespace Omrel::VQS
