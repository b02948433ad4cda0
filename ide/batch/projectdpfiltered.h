#pragma once
// The batch run's view of a project: scripts disabled by a run filter file and then by the
// run-scripts entries of the command line, in their order, are skipped.

#include "ide/batch/cmdline.h"
#include "vqprojectdp.h"
#include "vqprojectfilter.h"

#include <wx/string.h>

#include <string>
#include <vector>

class VqProjectDPFiltered : public VqProjectDPBase {
public:
    VqProjectDPFiltered(VqProject* project, const wxString& runFilterFile, const VqEnableDisableEntries* entries);

    bool isScriptDisabled(VqProjectNode node) const override;

    // The run filter file exists but could not be read: nothing was disabled and the run must not start.
    bool filterUnreadable = false;
    // Why it could not be read: its kind, its size or the system's reason.
    std::wstring filterRefusal;
    // Run-scripts paths that name no node of the project, completed with the leading "//".
    std::vector<wxString> unknownEntries;

private:
    void applyFilterFile(const wxString& path, Omrel::Containers::Map<wxString, VqProjectNode>& cache);
    void applyEntries(const VqEnableDisableEntries& entries, Omrel::Containers::Map<wxString, VqProjectNode>& cache);

    VqProjectFilter filter;
};
