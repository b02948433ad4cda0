#pragma once
// Renaming a project's files on disk for the Project pane, with the user's questions and error
// messages passed in so the decisions can be checked without a display.

#include <wx/string.h>

#include <functional>

// A Yes/No question; true for Yes.
using VqAskYesNo = std::function<bool(const wxString& question)>;
using VqShowError = std::function<void(const wxString& message)>;

bool askYesNo(const wxString& question);
void showError(const wxString& message);

// True when the project may take the new name of the script (absolute paths).
bool renameFile(const wxString& oldPath, const wxString& newPath, const VqAskYesNo& ask = askYesNo,
                const VqShowError& error = showError);
// True when the project may take the new base name; an empty project path stands for a project never saved.
bool renameProjectFile(const wxString& projectPath, const wxString& newName, const VqAskYesNo& ask = askYesNo,
                       const VqShowError& error = showError);
