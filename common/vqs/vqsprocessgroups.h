#pragma once
// The process groups this program started and that the end of a run would kill, kept where a signal
// handler can read them: a program ended at once by a signal takes them along instead of leaving
// them to init. Each start lists its group as soon as it has one (vqsprocesslaunch.cpp); a group
// leaves the list when its leader has ended or was killed, before its id can name another process.

namespace Omrel::VQS {

// Whether ending the program at once kills the group this leader started; a leader that is not
// listed is added. When the list is full the group is left out. The changes for one leader come one
// at a time: its start and its end notice on the main thread, the others under VqsProcessImp's lock
// once the start has given its id, which also orders them with its end.
void markGroupEndsWithProgram(long leader, bool ends);

// Kills every listed group. Only what a signal handler may do.
void killGroupsEndingWithProgram();

// Ends the program by the signal, as its default handling does. Only what a signal handler may do;
// in a handler the signal is delivered, and the program ends, as the handler returns.
void endProgramBySignal(int signal);

// Kills the listed groups, then ends the program by the signal. While a start is under way, whose
// group is not listed yet, the start does this once it has listed it. Only what a signal handler
// may do.
void endProgramAtOnce(int signal);

// A start under way, from before its fork until its group is listed; main thread.
class GroupStart {
public:
    GroupStart();
    ~GroupStart();
    GroupStart(const GroupStart&) = delete;
    GroupStart& operator=(const GroupStart&) = delete;
};

} // namespace Omrel::VQS
