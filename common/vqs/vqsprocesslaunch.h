#pragma once
// Starting a program asynchronously on the main thread, as the leader of a new process group so
// that killing the group ends everything it started. The program and its arguments are handed over
// as an array and run directly, never through a shell; a script's command text is split into that
// array by the toolkit's Unix rules (blanks, quotes, backslashes).

#include <wx/string.h>

#include <string>
#include <vector>

class wxProcess;

namespace Omrel::VQS {

// A command line split into program and arguments by the toolkit's Unix rules.
std::vector<std::wstring> splitCommandLine(const wxString& command);

// The arguments joined by blanks, for traces.
std::wstring joinedArgs(const std::vector<std::wstring>& args);

// The new process's id, or 0 when nothing started (an empty array included).
long launchProcess(const std::vector<std::wstring>& args, wxProcess* process);

} // namespace Omrel::VQS
