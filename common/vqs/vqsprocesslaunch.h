#pragma once
// Starting a command asynchronously on the main thread, as the leader of a new process group so
// that killing the group ends everything it started. The command text is split into arguments by
// the toolkit's Unix rules (blanks, quotes, backslashes) and run directly, never through a shell.

#include <wx/string.h>

class wxProcess;

namespace Omrel::VQS {

// The new process's id, or 0 when nothing started (an empty command included).
long launchProcess(const wxString& command, wxProcess* process);

} // namespace Omrel::VQS
