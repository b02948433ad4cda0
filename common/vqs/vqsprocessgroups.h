#pragma once
// The process groups this program started and that the end of a run would kill, kept where a signal
// handler can read them: a program ended at once by a signal takes them along instead of leaving
// them to init. Each start lists its group as soon as it has one (vqsprocesslaunch.cpp). A group
// whose leader has ended stays listed while processes remain in it, as the launcher of an
// application that forks and exits leaves them; a group leaves the list when it is killed or empty.

namespace Omrel::VQS {

// Whether ending the program at once kills the group this leader started; a group that is not
// listed is added. leaderEnded: the leader has ended and was reaped, so that only the rest of the
// group is killed, and only while no other process has taken the leader's id. When the list is full
// the group is left out. The changes for one leader come one at a time: its start and its end
// notice on the main thread, the others under VqsProcessImp's lock once the start has given its id,
// which also orders them with its end.
void markGroupEndsWithProgram(long leader, bool ends, bool leaderEnded = false);

// The leader has ended and was reaped: its group, when listed, stays listed while members are left.
void markGroupLeaderEnded(long leader, bool membersLeft);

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
