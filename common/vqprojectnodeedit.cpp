/*
 * Changes the project tree in place and sets the project's modified flag with each change.
 * Elements are raw pointers that belong to the tree once linked in, so the adding methods check
 * for duplicate names before they allocate anything. A move unlinks the element and links the same
 * one elsewhere, so handles to it stay valid; only remove() frees it. A refused change returns
 * false or a null handle.
 */
#include "vqproject.h"

#include "vqxmlutil.h"

namespace {

wxXmlNode* newGroupElement(const wxString& label)
{
    wxXmlNode* group = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Group"));
    group->AddAttribute(wxS("Label"), xmlSafeText(label));
    // Children hang below Scripts, so a new group gets an empty one at once.
    appendChild(group, new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Scripts")));
    return group;
}

} // namespace

void VqProjectNode::modified()
{
    if (project)
        project->modifiedFlag = true;
}

// Takes ownership of child only when it returns true; on false the caller still holds it.
bool VqProjectNode::appendChild(wxXmlNode* child)
{
    if (!isGroup())
        return false;
    wxXmlNode* scripts = findChild(element, wxS("Scripts"));
    // The "::" reaches the free helper, which this method's own name hides.
    if (!scripts)
        scripts = ::appendChild(element, new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Scripts")));
    ::appendChild(scripts, child);
    modified();
    return true;
}

void VqProjectNode::setPrev(wxXmlNode* sibling)
{
    if (isNull() || isRoot() || !element->GetParent())
        return;
    element->GetParent()->InsertChild(sibling, element);
    modified();
}

bool VqProjectNode::setNext(wxXmlNode* sibling)
{
    if (isNull() || isRoot() || !element->GetParent())
        return false;
    element->GetParent()->InsertChildAfter(sibling, element);
    modified();
    return true;
}

void VqProjectNode::remove()
{
    if (isNull() || isRoot() || !element->GetParent())
        return;
    element->GetParent()->RemoveChild(element);
    // RemoveChild only unlinks; the delete frees the element with everything below it. This handle
    // becomes null, but other handles to the element or its descendants dangle and must not be
    // used again.
    delete element;
    modified();
    element = nullptr;
}

bool VqProjectNode::moveDown()
{
    if (isNull() || isRoot())
        return false;
    // Fetched before the unlinking, which cuts the element's link to its siblings. With children
    // a, b, c, moving a down gives b, a, c.
    const VqProjectNode next = getNext();
    if (next.isNull())
        return false;
    wxXmlNode* parent = element->GetParent();
    parent->RemoveChild(element);
    parent->InsertChildAfter(element, next.element);
    modified();
    return true;
}

// Dropping on a script places the node just before it, in that script's group; dropping on a group
// appends it at the end. With a, b, c in one group, moving c to a gives c, a, b.
bool VqProjectNode::moveTo(VqProjectNode target)
{
    if (isNull() || target.isNull() || target.project != project || isRoot() || target == *this
        || !(isGroup() || isScript()) || !(target.isGroup() || target.isScript())
        || target.getParent() == *this || getParent() == target)
        return false;
    // A group moved below itself would be cut off from the root and form a loop.
    if (isGroup())
        for (VqProjectNode above = target.getParent(); !above.isNull(); above = above.getParent())
            if (above == *this)
                return false;
    const VqProjectNode destination = target.isScript() ? target.getParent() : target;
    // Ignoring the node itself allows reordering within its own group.
    if (!destination.findSubNodeExcept(getName(), *this).isNull())
        return false;
    // All refusals come before this point, since from here the element is out of the tree until it
    // is linked in again.
    element->GetParent()->RemoveChild(element);
    if (target.isScript())
        target.setPrev(element);
    else
        target.appendChild(element);
    modified();
    return true;
}

VqProjectNode VqProjectNode::addGroup(const wxString& label)
{
    if (!isGroup() || !findSubNode(xmlSafeText(label)).isNull())
        return VqProjectNode();
    wxXmlNode* group = newGroupElement(label);
    appendChild(group);
    return VqProjectNode(group, project);
}

VqProjectNode VqProjectNode::createNextGroup(const wxString& label)
{
    // The root counts as a group but has no siblings, so it is refused first. The new label is
    // checked against the parent's children, among which the group will stand.
    if (isRoot() || !(isGroup() || isScript()) || !getParent().findSubNode(xmlSafeText(label)).isNull())
        return VqProjectNode();
    wxXmlNode* group = newGroupElement(label);
    setNext(group);
    return VqProjectNode(group, project);
}

VqProjectNode VqProjectNode::addScript(const wxFileName& file)
{
    if (!isGroup())
        return VqProjectNode();
    wxFileName stored(file);
    // In project folder "/p", "/p/tests/a.vqs" is stored as "tests/a.vqs", so the project can move
    // together with its scripts. Without a folder the path stays as given, and save(path) rebases
    // it later.
    if (stored.IsAbsolute() && !project->dir.empty())
        stored.MakeRelativeTo(project->dir);
    const wxString text = xmlSafeText(stored.GetFullPath());
    if (!findSubNode(text).isNull())
        return VqProjectNode();
    wxXmlNode* script = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Script"));
    script->AddAttribute(wxS("File"), text);
    appendChild(script);
    return VqProjectNode(script, project);
}

bool VqProjectNode::setName(const wxString& newName)
{
    const wxString name = xmlSafeText(newName);
    if (!canSetName(name, nullptr))
        return false;
    if (isScript())
        setFileProperty(wxFileName(name));
    else
        setLabelProperty(name);
    return true;
}
