#pragma once
// Starting a program asynchronously on the main thread, as the leader of a new process group and
// the root of a tree that the tracker follows (vqsprocesstree.h), so that ending it ends everything
// it started. The program and its arguments are handed over as an array and run directly, never
// through a shell; a script's command text is split into that array by the toolkit's Unix rules
// (blanks, quotes, backslashes).

#include "vqs/vqsprocesstreeend.h"

#include <wx/string.h>

#include <string>
#include <vector>

class wxProcess;

namespace Omrel::VQS {

// A command line split into program and arguments by the toolkit's Unix rules.
std::vector<std::wstring> splitCommandLine(const wxString& command);

// The arguments joined by blanks, for traces.
std::wstring joinedArgs(const std::vector<std::wstring>& args);

// The new process's tree, whose leader is 0 when nothing started (an empty array included). A tree
// that ends with the program is ended when a signal ends the program at once.
TreeRoot launchProcess(const std::vector<std::wstring>& args, wxProcess* process, bool endsWithProgram = true);

} // namespace Omrel::VQS
