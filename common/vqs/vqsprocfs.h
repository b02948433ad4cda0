#pragma once
// What /proc tells of processes, read with system calls alone: no allocation, no lock, no stdio, so
// that the handler of a signal may read it too.

#include <sys/types.h>

#include <cstdint>

namespace Omrel::VQS::procfs {

struct ProcStat {
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;
    // When the process started, in clock ticks after boot: with the pid it names one process for good.
    uint64_t start = 0;
    // Where its program's code starts and where its environment ends in its memory: both 0 while an
    // exec puts a new program in place, and for a process whose memory we may not read.
    uint64_t codeStart = 0;
    uint64_t environmentEnd = 0;
    // The kernel's flags of its main thread.
    uint64_t flags = 0;

    // Neither a zombie nor being torn down.
    bool living() const { return state != 'Z' && state != 'X' && state != 'x'; }
    // Its main thread is in its exit, past the point where it could start anything or be stopped.
    bool exiting() const { return (flags & 0x4) != 0; }
    // Its program is in place, and it is the same program as when `other` was read: no exec started
    // or ended between the two reads.
    bool sameProgramAs(const ProcStat& other) const
    {
        return codeStart != 0 && codeStart == other.codeStart && environmentEnd == other.environmentEnd;
    }
};

// false when there is no such process.
bool readStat(pid_t pid, ProcStat& stat);

// The variable through which the processes this program starts, and whatever they start, carry the
// mark of the one it started. Its value lists one element "<program's pid>.<mark>" per program of ours
// that the process descends from, the outermost first.
inline constexpr char treeMarkVariable[] = "VANQUIL_PROCESS_TREE";

enum class TreeMark {
    carried, // the environment carries a mark of owner's
    absent,  // it carries none of owner's, or cannot be read, or the process has gone
    // Nothing to read yet: an exec is putting a new program in place, and the new program's
    // environment is not there yet. A look a moment later tells.
    unsettled,
};

// The mark that `owner` gave the process or an ancestor of it, as its environment carries it. `seen`:
// the process as read just before.
TreeMark readTreeMark(pid_t pid, const ProcStat& seen, pid_t owner, uint32_t& mark);

// Every thread of the process, the one that started at `start`, is stopped (by a stop signal, or
// for its tracer), or the process has ended or is ending.
bool isStopped(pid_t pid, uint64_t start);

using PidVisitor = void (*)(pid_t pid, void* context);

// Every process there is, and the children of every thread of one process.
void forEachProcess(PidVisitor visit, void* context);
void forEachChild(pid_t pid, PidVisitor visit, void* context);

template <class Visit>
void forEachProcess(Visit& visit)
{
    forEachProcess([](pid_t pid, void* context) { (*static_cast<Visit*>(context))(pid); }, &visit);
}

template <class Visit>
void forEachChild(pid_t pid, Visit& visit)
{
    forEachChild(pid, [](pid_t child, void* context) { (*static_cast<Visit*>(context))(child); }, &visit);
}

} // namespace Omrel::VQS::procfs
