#pragma once
// How the panes ask the main window to show a script: the absolute path, a line (-1 leaves the caret
// alone) and whether to read the file again; an empty path gives the focus back to the current editor.

#include <wx/object.h>
#include <wx/string.h>

using ScriptViewCallBack = void (*)(wxObject* userData, const wxString& path, int line, bool reload);
