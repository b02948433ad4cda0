/*
 * Looks up folders from environment variables first and falls back to a default place. The log
 * path answers "/" at each step that fails, so its callers get a string ending in a slash in all
 * cases. The data path does not check that a folder from the variable or the build-time default
 * exists.
 */
#include "vqfolders.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default below HOME.
wxString xdgFolder(const wxString& variable, const wxString& homeDefault)
{
    wxString value;
    if (wxGetEnv(variable, &value) && wxIsAbsolutePath(value))
        return value;
    wxString home;
    if (!wxGetEnv(wxS("HOME"), &home) || !wxIsAbsolutePath(home))
        return wxString();
    return home + wxS("/") + homeDefault;
}

} // namespace

wxString getLogDir()
{
    const wxString state = xdgFolder(wxS("XDG_STATE_HOME"), wxS(".local/state"));
    if (state.empty())
        return wxS("/");
    const wxString logs = state + wxS("/Vanquil/Logs");
    // Keeps the toolkit from reporting a failed Mkdir, which the caller learns from the "/"
    // answered instead.
    wxLogNull quiet;
    if (!wxFileName::DirExists(logs) && !wxFileName::Mkdir(logs, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return wxS("/");
    return logs + wxS("/");
}

wxString besideProgramFolder(const wxString& relative)
{
    wxFileName folder =
        wxFileName::DirName(wxPathOnly(wxStandardPaths::Get().GetExecutablePath()) + wxS("/../") + relative);
    // Works on the text alone: "/opt/v/bin/../share/vanquil" becomes "/opt/v/share/vanquil".
    folder.Normalize(wxPATH_NORM_DOTS);
    return folder.GetPath();
}

wxString getDataDir()
{
    wxString value;
    if (wxGetEnv(wxS("VANQUIL_DATA_DIR"), &value) && !value.empty())
        return value;
    const wxString installed = besideProgramFolder(wxS("share/vanquil"));
    if (wxFileName::DirExists(installed))
        return installed;
    return wxS(VANQUIL_SOURCE_DATA_DIR);
}
