/*
 * Renames a script or a project file on disk and returns whether the project may take the new
 * name. Both rename functions put their questions through the callbacks first, then try the
 * rename, and report a failure through the error callback before returning false. True does not
 * prove that a file moved: each has a path that accepts the name without touching the disk.
 */
#include "ide/vqprojectrename.h"

#include "vqsyserr.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <cstdio>

namespace {

// Replaces a file at the new path; the reason of a failure is left in errno.
bool renameReplacing(const wxString& from, const wxString& to)
{
    return std::rename(from.fn_str(), to.fn_str()) == 0;
}

} // namespace

bool askYesNo(const wxString& question)
{
    return wxMessageBox(question, wxS("Vanquil"), wxYES_NO | wxICON_QUESTION, nullptr) == wxYES;
}

void showError(const wxString& message)
{
    wxMessageBox(message, wxS("Vanquil"), wxOK | wxICON_ERROR, nullptr);
}

bool renameFile(const wxString& oldPath, const wxString& newPath, const VqAskYesNo& ask, const VqShowError& error)
{
    if (!wxFileName::FileExists(oldPath) &&
        ask(wxS("File '") + oldPath + wxS("' not exists. Rename name in project?")))
        return true;
    if (wxFileName::FileExists(newPath) && !ask(wxS("File '") + newPath + wxS("' already exists. Overwrite?")))
        return false;
    // Cleared so that a value left by the file checks above is not taken for the rename's reason.
    errno = 0;
    if (renameReplacing(oldPath, newPath))
        return true;
    error(getSysErrMsg(wxS("Can't rename file '") + newPath + wxS("'"), wxString()));
    return false;
}

bool renameProjectFile(const wxString& projectPath, const wxString& newName, const VqAskYesNo& ask,
                       const VqShowError& error)
{
    // The project stays in its folder: every script path in it is relative to that folder.
    if (newName.find(wxFileName::GetPathSeparator()) != wxString::npos) {
        error(wxS("Project name '") + newName + wxS("' must not contain '/'."));
        return false;
    }
    // Folder and extension stay: "/work/demo.ext" renamed to "site" gives "/work/site.ext".
    wxFileName newFile(projectPath);
    newFile.SetName(newName);
    const wxString newPath = newFile.GetFullPath();
    if (wxFileName::FileExists(newPath) &&
        !ask(wxS("Project file '") + newPath + wxS("' already exists. Overwrite?")))
        return false;
    // With no file on disk there is nothing to move, so the name is simply accepted.
    if (!wxFileName::FileExists(projectPath))
        return true;
    errno = 0;
    if (renameReplacing(projectPath, newPath))
        return true;
    error(getSysErrMsg(wxS("Can't rename file '") + projectPath + wxS("' to '") + newPath + wxS("'"), wxString()));
    return false;
}
