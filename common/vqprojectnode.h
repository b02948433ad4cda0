#pragma once
// A handle to one node of a project tree: the root (the Project element), a group or a script.
// It owns nothing and is copied freely; it stays valid until its element is deleted.

#include "omrellib/_btree.h"

#include <wx/filename.h>
#include <wx/string.h>

class VqProject;
class wxXmlNode;

class VqProjectNode {
public:
    // Bit values, so that several kinds can be given as a mask.
    enum NodeType { ntNone = 0, ntRoot = 1, ntGroup = 2, ntScript = 4 };

    VqProjectNode() = default;
    VqProjectNode(wxXmlNode* element, VqProject* project) : element(element), project(project) {}

    bool isNull() const { return !element || !project; }

    bool isRoot() const;
    bool isGroup() const; // the root counts as a group
    bool isScript() const;
    NodeType getType() const;

    VqProjectNode getParent() const;
    VqProjectNode getChild() const;
    VqProjectNode getNext() const;
    VqProjectNode getNextScript() const;

    wxString getLabelProperty() const;
    void setLabelProperty(const wxString& label);
    wxFileName getFileProperty() const;
    void setFileProperty(const wxFileName& file);

    wxString getName() const;
    wxFileName getFileName() const;
    wxString getHierarchyPath() const;
    void createHierarchyCache(Omrel::Containers::Map<wxString, VqProjectNode>& map) const;
    VqProjectNode findSubNode(const wxString& name) const;

    void modified();
    bool appendChild(wxXmlNode* child);
    void setPrev(wxXmlNode* sibling);
    bool setNext(wxXmlNode* sibling);
    void remove();
    bool moveDown();
    bool moveTo(VqProjectNode target);
    VqProjectNode addGroup(const wxString& label);
    VqProjectNode createNextGroup(const wxString& label);
    VqProjectNode addScript(const wxFileName& file);
    bool canSetName(const wxString& name, wxFileName* file) const;
    bool setName(const wxString& name);

    // Handles compare by element alone; the order is that of the element addresses.
    bool operator==(const VqProjectNode& other) const { return element == other.element; }
    bool operator<(const VqProjectNode& other) const;

    wxXmlNode* element = nullptr;
    VqProject* project = nullptr;

private:
    VqProjectNode nextInTreeOrder() const;
    VqProjectNode findSubNodeExcept(const wxString& name, const VqProjectNode& except) const;
    wxFileName resolved(const wxFileName& file) const;
};
