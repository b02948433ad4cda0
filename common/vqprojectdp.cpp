/*
 * Walks the project's scripts in tree order, passing over those that the virtual isScriptDisabled
 * rejects; without a project the walk is empty.
 */
#include "vqprojectdp.h"

#include "vqproject.h"

bool VqProjectDPBase::isScriptDisabled(VqProjectNode) const
{
    return false;
}

VqProjectNode VqProjectDPBase::getFirstScript() const
{
    if (!project)
        return VqProjectNode();
    // The root is no script, so searching onward from it finds the first one.
    return getNextScript(project->getRootNode());
}

VqProjectNode VqProjectDPBase::getNextScript(VqProjectNode node) const
{
    VqProjectNode script = node.getNextScript();
    while (!script.isNull() && isScriptDisabled(script))
        script = script.getNextScript();
    return script;
}
