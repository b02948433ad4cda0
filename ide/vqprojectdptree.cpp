/*
 * Looks a script up in the Project tree filter's disabled nodes.
 */
#include "ide/vqprojectdptree.h"

#include "ide/vqprojectview.h"

bool VqProjectDP::isScriptDisabled(VqProjectNode node) const
{
    return view && view->tree && view->tree->filter.disabledNodes.contains(node);
}
