#pragma once
// What a program ended at once by a signal takes along instead of leaving it to init: the trees of
// the processes it started that the end of a run would end (vqsprocesstree.h), kept where a signal
// handler can read them.

#include "vqs/vqsprocesstreeend.h"

#include <cstddef>

namespace Omrel::VQS {

// Replaces what is published: the roots of the trees that end with the program and the members
// recorded of them. One writer at a time (the tracker, under its lock). A root or member beyond
// the room is left out.
void publishTreesEndingWithProgram(const TreeRoot* roots, size_t rootCount, const TreeMember* members,
                                   size_t memberCount);

// Ends every published tree. Only what a signal handler may do.
void endTreesEndingWithProgram();

// Ends the program by the signal, as its default handling does. Only what a signal handler may do;
// in a handler the signal is delivered, and the program ends, as the handler returns.
void endProgramBySignal(int signal);

// Ends the published trees, then the program by the signal. While a start is under way, whose
// tree is not published yet, the start does this once it has published it. Only what a signal
// handler may do.
void endProgramAtOnce(int signal);

// A start under way, from before its fork until its tree is published; main thread.
class GroupStart {
public:
    GroupStart();
    ~GroupStart();
    GroupStart(const GroupStart&) = delete;
    GroupStart& operator=(const GroupStart&) = delete;
};

} // namespace Omrel::VQS
