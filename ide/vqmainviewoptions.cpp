// The main frame's preferences and project-options commands and its new-version notice.
#include "ide/vqmainview.h"

#include "ide/vqconfig.h"
#include "ide/vqoptionsdlg.h"
#include "ide/vqnotebook.h"
#include "ide/vqprojectoptionsdlg.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "runner/vqrunner.h"

#include <wx/wupdlock.h>

#include <memory>

void VqMainView::OnUpdateNotify(wxCommandEvent& event)
{
    std::unique_ptr<VqUpdateInfo> info(static_cast<VqUpdateInfo*>(event.GetClientData()));
    event.SetClientData(nullptr);
    if (!info || info->build_num <= prefs.ignoreUpToBuildNum)
        return;
    VqUpdateDlg dialog(this, info.get());
    dialog.CentreOnParent(wxBOTH);
    dialog.ShowModal();
}

void VqMainView::OnOptions(wxCommandEvent&)
{
    VqOptionsDlg dialog(this);
    // The dialog starts from the file's values; a cancelled one leaves the reloaded ones.
    loadPreferences(prefs, editPrefs);
    if (!dialog.execute(prefs, editPrefs))
        return;
    noteKnownInputs();
    savePreferences(prefs, editPrefs);
    {
        wxWindowUpdateLocker frozen(this);
        for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
            if (auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i))) {
                view->refreshPreferences();
                view->refreshReadOnly();
            }
        }
        if (VqScriptView* view = getCurrentScriptView(); view && editPrefs.autoCheckSyntax)
            view->analyse();
    }
    if (runner)
        runner->preferencesChanged();
}

void VqMainView::OnProjectCommand(wxCommandEvent& event)
{
    if (event.GetId() != ID_PROJECT_OPTIONS) {
        // The tree's own commands; locally, so that one it does not take never comes back here.
        if (projectView && projectView->tree)
            projectView->tree->GetEventHandler()->ProcessEventLocally(event);
        return;
    }
    if (!project)
        return;
    VqProjectOptionsDlg dialog(project, this);
    if (dialog.execute() && runner)
        runner->projectOptionsChanged();
}
