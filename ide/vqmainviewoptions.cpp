// The main frame's new-version notice.
#include "ide/vqmainview.h"

#include "ide/vqconfig.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"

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

