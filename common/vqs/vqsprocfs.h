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

    // Neither a zombie nor being torn down.
    bool living() const { return state != 'Z' && state != 'X' && state != 'x'; }
};

// false when there is no such process.
bool readStat(pid_t pid, ProcStat& stat);

// The variable through which the processes this program starts, and whatever they start, carry the
// mark of the one it started. Its value lists one element "<program's pid>.<mark>" per program of ours
// that the process descends from, the outermost first.
inline constexpr char treeMarkVariable[] = "VANQUIL_PROCESS_TREE";

// The mark that `owner` gave the process or an ancestor of it, as its environment carries it; false
// when it carries none of owner's, or cannot be read.
bool readTreeMark(pid_t pid, pid_t owner, uint32_t& mark);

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
