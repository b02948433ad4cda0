#pragma once
// The provider through which the runner walks a project's scripts, skipping disabled ones.
// The front ends derive their own and answer isScriptDisabled from their run filter.

#include "vqprojectnode.h"

class VqProject;

class VqProjectDPBase {
public:
    explicit VqProjectDPBase(VqProject* project) : project(project) {}
    virtual ~VqProjectDPBase() = default;

    virtual bool isScriptDisabled(VqProjectNode node) const;

    VqProjectNode getFirstScript() const;
    VqProjectNode getNextScript(VqProjectNode node) const;

    VqProject* project;
};
