// What the main frame does once, at its first idle moment: the automatic update check, then the
// last project reopened, or the start page when there was none.
#include "ide/vqmainview.h"

#include "ide/htmlview.h"
#include "ide/vqconfig.h"
#include "ide/vqnotebook.h"
#include "ide/vqupdate.h"
#include "omrellib/_debug.h"
#include "vqfolders.h"
#include "vqhelpbook.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/filesys.h>

DBG_UNIT_REGISTER()

void VqMainView::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!startupPending)
        return;
    startupPending = false;
    DBG_TRACE(L"MainView::OnIdle first time");
    autoCheckForVanquilUpdate(GetId());
    openLastOpenedProject();
}

void VqMainView::openLastOpenedProject()
{
    if (project) {
        DBG_TRACE(L"Project already opened, do not load last open project.");
        return;
    }
    DBG_TRACE(L"Checking if there is a last open project");
    const wxString path = readText(*openConfig(), L"Desktop/LastOpenProject", wxEmptyString);
    if (path.empty()) {
        DBG_TRACE(L"No last open project");
        showStartPage();
        return;
    }
    DBG_TRACE(L"Loading last open project %s", path.wc_str());
    if (!openProject(path, false, true)) {
        // The next start tries no more; this one shows nothing in its place.
        const auto config = openConfig();
        config->Write(wxS("Desktop/LastOpenProject"), wxString());
    }
}

void VqMainView::showStartPage()
{
    auto* page = new HtmlView(scriptNotebook);
    scriptNotebook->AddPage(page, wxS("Start Page"), true);
    const wxString file = getDataDir() + wxS("/help/") + helpContentsPage;
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(file));
    DBG_TRACE(L"Attempting to load file %s", url.wc_str());
    page->LoadURL(url);
}
