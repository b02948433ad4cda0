#pragma once
// Process status and attaching, for the script Process class.

class wxProcess;

// true with terminated false while the process runs; true with terminated true for a process
// that has exited but was not yet reaped (exitCode, when it can be read: the exit status, or
// minus the signal that ended it); false when there is no such process or it may not be
// signalled. exitCode is written only for an exited process.
bool getProcessStatus(long pid, bool& terminated, int& exitCode);

// Attaching to a process this program did not start is not available here: always false.
bool wxAttachProcess(long pid, wxProcess* process);
