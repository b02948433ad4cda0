#pragma once
// The IDE's project data provider: a run skips the scripts that the Project pane's run filter
// disables.

#include "vqprojectdp.h"

class VqProjectView;

class VqProjectDP : public VqProjectDPBase {
public:
    VqProjectDP(VqProject* project, VqProjectView* view) : VqProjectDPBase(project), view(view) {}

    // False without a project view.
    bool isScriptDisabled(VqProjectNode node) const override;

    VqProjectView* view;
};
