#pragma once
// Where the programs keep their files.

#include <wx/string.h>

// The user's Logs folder, "$XDG_STATE_HOME/Vanquil/Logs/" (default "~/.local/state/..."),
// created when missing, with a trailing "/"; "/" alone when it cannot be found or made.
wxString getLogDir();

// "<program folder>/../<relative>", dots resolved: where an installation keeps what lies beside bin/.
wxString besideProgramFolder(const wxString& relative);

// The folder of the files shipped beside the programs: $VANQUIL_DATA_DIR when set, else
// "<program folder>/../share/vanquil" when it exists, else the source tree's "data" folder.
wxString getDataDir();
