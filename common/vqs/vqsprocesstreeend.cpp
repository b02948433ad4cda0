#include "vqs/vqsprocesstreeend.h"

#include "vqs/vqsprocfs.h"

#include <signal.h>
#include <unistd.h>

namespace Omrel::VQS {

namespace {

// Passes over all processes; each finds the children of what the one before stopped.
constexpr int maxPasses = 32;

class Sweep {
public:
    Sweep(const TreeRoot* roots, size_t rootCount, const TreeMember* known, size_t knownCount, TreeMember* space,
          size_t spaceSize)
        : roots(roots), rootCount(rootCount), known(known), knownCount(knownCount), space(space),
          spaceSize(spaceSize), self(getpid())
    {
    }

    TreeEnding run()
    {
        for (int pass = 0; pass < maxPasses; ++pass) {
            const size_t before = found;
            procfs::forEachProcess(*this);
            if (found == before)
                break;
        }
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

    bool belongs(pid_t pid, const procfs::ProcStat& stat) const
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
        // An orphan that this program adopted.
        uint32_t mark = 0;
        if (stat.parent == self && procfs::readTreeMark(pid, self, mark))
            for (size_t i = 0; i < rootCount; ++i)
                if (roots[i].mark == mark)
                    return true;
        return false;
    }

    TreeEnding killFound() const
    {
        TreeEnding ending;
        for (size_t i = 0; i < found; ++i) {
            const TreeMember& member = space[i];
            procfs::ProcStat stat;
            // Stopped, it cannot have ended unless killed by another; then its id may be given again.
            if (!procfs::readStat(member.pid, stat) || stat.start != member.start ||
                ::kill(member.pid, SIGKILL) != 0)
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
    pid_t self;
};

} // namespace

TreeEnding endTrees(const TreeRoot* roots, size_t rootCount, const TreeMember* known, size_t knownCount,
                    TreeMember* space, size_t spaceSize)
{
    return Sweep(roots, rootCount, known, knownCount, space, spaceSize).run();
}

} // namespace Omrel::VQS
