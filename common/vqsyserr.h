#pragma once
// The body of an error message box: a failure sentence and the system's reason for it.

#include <wx/string.h>

// text + "\n\n" + the message of the calling thread's last system error when there is one,
// else text + "\n\n" + detail when detail is not empty, else text alone.
wxString getSysErrMsg(const wxString& text, const wxString& detail);
// The same with a system error code kept from the failure itself (0: none), for callers that made
// other system calls since.
wxString getSysErrMsg(const wxString& text, unsigned long code, const wxString& detail);

// The system's message for an error code, begun with a capital letter as a sentence in a box; empty
// when the system has none.
wxString sysErrorText(unsigned long code);
