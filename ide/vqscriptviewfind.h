#pragma once
// The find state all script editor pages share: one find dialog and one find-and-replace dialog in
// the process, each working on the page that opened it, over one set of search texts and flags.
#include <wx/fdrepdlg.h>

extern wxFindReplaceData g_findData;
// Null when none is open; cleared when the dialog goes, with its page or by its own close.
extern wxFindReplaceDialog* g_dlgFind;
extern wxFindReplaceDialog* g_dlgReplace;
