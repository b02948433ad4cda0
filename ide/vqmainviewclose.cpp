// Closing the main window: every document closed first, with the user's say, then the desktop
// settings that the next start restores.
#include "ide/vqmainview.h"

#include "ide/vqbpview.h"
#include "ide/vqconfig.h"
#include "ide/vqmessageview.h"
#include "ide/vqupdate.h"
#include "omrellib/_debug.h"
#include "vqproject.h"
#include "vqversion.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

DBG_UNIT_REGISTER()

void VqMainView::OnFrameClose(wxCloseEvent& event)
{
    DBG_TRACE(L"OnFrameClose");
    // Taken while the project is still open; a project never saved, or gone from disk, leaves none.
    const wxString lastProject = project && !project->dir.empty() && wxFileName::FileExists(project->getFileName())
                                     ? project->getFileName()
                                     : wxString();
    if (!closeDocuments(false) && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (startupPending) {
        DBG_TRACE(L"Ignore first time idle...");
        startupPending = false;
        event.Skip();
        return;
    }
    writeDesktopSettings(lastProject);
    deleteUpdateThread();
    event.Skip();
}

void VqMainView::writeDesktopSettings(const wxString& lastProject)
{
    const auto config = openConfig();
    config->Write(wxS("Build"), static_cast<long>(VQ_BUILD_NUMBER));
    writeText(*config, L"Desktop/LastOpenProject", lastProject);
    config->SetPath(wxS("/ProjectsMRU"));
    recentProjects.Save(*config);
    config->SetPath(wxS("/ScriptsMRU"));
    recentScripts.Save(*config);
    config->SetPath(wxS("/"));
    // Without a window manager the frame never reports itself maximised: its style still says so.
    const bool maximized = IsMaximized() || HasFlag(wxMAXIMIZE);
    config->Write(wxS("Desktop/Maximized"), maximized);
    if (!maximized) {
        const wxRect rect = GetRect();
        config->Write(wxS("Desktop/Width"), static_cast<long>(rect.width));
        config->Write(wxS("Desktop/Height"), static_cast<long>(rect.height));
        config->Write(wxS("Desktop/Left"), static_cast<long>(rect.x));
        config->Write(wxS("Desktop/Top"), static_cast<long>(rect.y));
    }
    writeText(*config, L"Desktop/Layout", auiManager.SavePerspective());
    VqMessageView::writeConfig(config.get());
    VqBreakpointView::writeConfig(config.get());
}
