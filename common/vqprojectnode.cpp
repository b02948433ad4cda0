/*
 * Reads the project tree through light handles, leaving the XML as the only store. A Project or
 * Group element keeps its children inside a Scripts element, so one step in the tree is two steps
 * in the XML. The script walk, the hierarchy paths and the cache of those paths are built from
 * getChild, getNext and getParent. Names identify nodes: a script's is its file path, a group's
 * its label, and the lookups here let the editing methods refuse duplicates.
 */
#include "vqproject.h"

#include "vqxmlutil.h"

#include <functional>

namespace {

const wxString projectTag = wxS("Project");
const wxString groupTag = wxS("Group");
const wxString scriptTag = wxS("Script");
const wxString scriptsTag = wxS("Scripts");

bool isElementNamed(const wxXmlNode* node, const wxString& tag)
{
    return node && node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == tag;
}

} // namespace

bool VqProjectNode::operator<(const VqProjectNode& other) const
{
    // std::less orders pointers into unrelated allocations consistently, which the built-in < does
    // not promise and the sorted sets of nodes need.
    return std::less<const wxXmlNode*>()(element, other.element);
}

bool VqProjectNode::isRoot() const
{
    return !isNull() && element->GetName() == projectTag;
}

bool VqProjectNode::isGroup() const
{
    return !isNull() && (element->GetName() == groupTag || element->GetName() == projectTag);
}

bool VqProjectNode::isScript() const
{
    return !isNull() && element->GetName() == scriptTag;
}

VqProjectNode::NodeType VqProjectNode::getType() const
{
    if (isNull())
        return ntNone;
    const wxString& tag = element->GetName();
    if (tag == projectTag)
        return ntRoot;
    if (tag == groupTag)
        return ntGroup;
    if (tag == scriptTag)
        return ntScript;
    return ntNone;
}

// The direct XML parent is the Scripts element, and the group or root is the one above it. The
// root's parent is a null handle, which ends every climb.
VqProjectNode VqProjectNode::getParent() const
{
    if (isNull() || isRoot() || !element->GetParent())
        return VqProjectNode();
    return VqProjectNode(element->GetParent()->GetParent(), project);
}

VqProjectNode VqProjectNode::getChild() const
{
    if (!isGroup())
        return VqProjectNode();
    wxXmlNode* scripts = findChild(element, scriptsTag);
    return VqProjectNode(scripts ? scripts->GetChildren() : nullptr, project);
}

VqProjectNode VqProjectNode::getNext() const
{
    if (isNull())
        return VqProjectNode();
    // Siblings that are neither scripts nor groups, such as XML comments, are stepped over.
    for (wxXmlNode* node = element->GetNext(); node; node = node->GetNext())
        if (isElementNamed(node, scriptTag) || isElementNamed(node, groupTag))
            return VqProjectNode(node, project);
    return VqProjectNode();
}

// Pre-order: the first child, else the next sibling of this node or of the nearest enclosing
// group that has one; the walk ends at the root.
VqProjectNode VqProjectNode::nextInTreeOrder() const
{
    const VqProjectNode child = getChild();
    if (!child.isNull())
        return child;
    // The climb starts at this node itself. In a root holding group G with script a, followed by
    // script b, the step from a finds no sibling, moves up to G and returns b.
    for (VqProjectNode node = *this; !node.isNull() && !node.isRoot(); node = node.getParent()) {
        const VqProjectNode next = node.getNext();
        if (!next.isNull())
            return next;
    }
    return VqProjectNode();
}

// Starts after this node, so a script never returns itself. Called on a group, it enters the group
// but does not stop at its end: the walk goes on through the rest of the project.
VqProjectNode VqProjectNode::getNextScript() const
{
    VqProjectNode node = nextInTreeOrder();
    while (!node.isNull() && !node.isScript())
        node = node.nextInTreeOrder();
    return node;
}

wxString VqProjectNode::getLabelProperty() const
{
    return isNull() ? wxString() : element->GetAttribute(wxS("Label"), wxString());
}

void VqProjectNode::setLabelProperty(const wxString& label)
{
    if (isNull())
        return;
    // AddAttribute appends without looking for the same name, so the old attribute must go first
    // or there would be two.
    element->DeleteAttribute(wxS("Label"));
    element->AddAttribute(wxS("Label"), xmlSafeText(label));
    modified();
}

wxFileName VqProjectNode::getFileProperty() const
{
    wxString text;
    if (isNull() || !element->GetAttribute(wxS("File"), &text))
        return wxFileName();
    // The DOS format takes both "/" and "\" as separators on every platform: "sub\a.vqs" splits
    // into folder "sub" and file "a.vqs" on Unix too.
    return wxFileName(text, wxPATH_DOS);
}

void VqProjectNode::setFileProperty(const wxFileName& file)
{
    if (isNull())
        return;
    element->DeleteAttribute(wxS("File"));
    element->AddAttribute(wxS("File"), xmlSafeText(file.GetFullPath()));
    modified();
}

wxString VqProjectNode::getName() const
{
    if (isNull())
        return wxString();
    if (isRoot())
        return project->name.empty() ? wxString(wxS("New Project")) : project->name;
    if (isScript())
        return getFileProperty().GetFullPath();
    return getLabelProperty();
}

wxFileName VqProjectNode::resolved(const wxFileName& file) const
{
    return file.IsRelative() ? absoluteFileName(file, project->dir) : file;
}

wxFileName VqProjectNode::getFileName() const
{
    if (!isScript())
        return wxFileName();
    return resolved(wxFileName(getName()));
}

// Built from the node upwards, each name put in front: script "a.vqs" in group "UI" gives
// "//UI//a.vqs". The root's own name is left out and its path is "//"; a null handle gives empty
// text. VqProjectFilter saves these paths, so renaming or moving a node changes its key.
wxString VqProjectNode::getHierarchyPath() const
{
    if (isNull())
        return wxString();
    wxString path;
    for (VqProjectNode node = *this; !node.isNull() && !node.isRoot(); node = node.getParent())
        path = wxS("//") + node.getName() + path;
    return path.empty() ? wxString(wxS("//")) : path;
}

void VqProjectNode::createHierarchyCache(Omrel::Containers::Map<wxString, VqProjectNode>& map) const
{
    map.clear();
    // The walk runs on past this node's subtree, so it must start at the root to index exactly the
    // whole project, the root included.
    for (VqProjectNode node = *this; !node.isNull(); node = node.nextInTreeOrder())
        map.insert(node.getHierarchyPath(), node);
}

VqProjectNode VqProjectNode::findSubNode(const wxString& name) const
{
    return findSubNodeExcept(name, VqProjectNode());
}

VqProjectNode VqProjectNode::findSubNodeExcept(const wxString& name, const VqProjectNode& except) const
{
    if (isNull())
        return VqProjectNode();
    const wxString& base = project->dir;
    wxFileName target(name);
    if (!base.empty() && target.IsRelative())
        target = absoluteFileName(target, base);
    const wxString targetPath = target.GetFullPath();
    for (VqProjectNode child = getChild(); !child.isNull(); child = child.getNext()) {
        if (child == except)
            continue;
        bool match;
        // In a project with a folder, scripts match by full path with case respected, so
        // "/p/a.vqs" finds a child stored as "a.vqs" in "/p". Group labels, and scripts while
        // there is no folder, match as text ignoring case.
        if (child.isScript() && !base.empty())
            match = resolved(wxFileName(child.getName())).GetFullPath() == targetPath;
        else
            match = child.getName().IsSameAs(name, false);
        if (match)
            return child;
    }
    return VqProjectNode();
}

bool VqProjectNode::canSetName(const wxString& newName, wxFileName* file) const
{
    const wxString name = xmlSafeText(newName);
    if (isNull())
        return false;
    const VqProjectNode parent = getParent();
    // The node itself is excluded, so it may keep its name or change only the case of its label.
    if (!parent.isNull() && !parent.findSubNodeExcept(name, *this).isNull())
        return false;
    if (file && isScript())
        *file = resolved(wxFileName(name));
    return true;
}
