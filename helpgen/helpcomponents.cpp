/*
 * Turns a class-description XML file into a flat list of component classes and answers questions
 * about their inheritance. Reading goes down the tree one level per function: the document, a
 * ClassInfo, its Methods, Events and Properties groups, then the Property elements. A level
 * returns false at its first problem, and the error text travels up unchanged until the top level
 * puts the file name in front. Parents are kept as names, which the lookups resolve against the
 * finished list.
 */
#include "helpcomponents.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <set>

namespace {

// A child element's name attribute; false when it is missing or empty.
bool named(const wxXmlNode& node, std::wstring& name)
{
    name = node.GetAttribute(wxS("Name")).ToStdWstring();
    return !name.empty();
}

std::string where(const wxXmlNode& node)
{
    return " (line " + std::to_string(node.GetLineNumber()) + ")";
}

bool readValue(const wxXmlNode& node, ComponentValue& value, std::string& error)
{
    if (!named(node, value.name)) {
        error = node.GetName().utf8_string() + " without a name" + where(node);
        return false;
    }
    value.type = node.GetAttribute(wxS("Type")).ToStdWstring();
    return true;
}

// The Property elements under a node: a call's arguments or a class's properties.
bool readValues(const wxXmlNode& parent, std::vector<ComponentValue>& values, std::string& error)
{
    for (const wxXmlNode* node = parent.GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != wxS("Property"))
            continue;
        // The value is read straight into the new last element, so on failure the list keeps that
        // half-filled entry.
        values.emplace_back();
        if (!readValue(*node, values.back(), error))
            return false;
    }
    return true;
}

bool readCalls(const wxXmlNode& group, const wxString& element, std::vector<ComponentCall>& calls, std::string& error)
{
    for (const wxXmlNode* node = group.GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != element)
            continue;
        ComponentCall call;
        if (!named(*node, call.name)) {
            error = element.utf8_string() + " without a name" + where(*node);
            return false;
        }
        call.doc = node->GetAttribute(wxS("Doc")).ToStdWstring();
        if (!readValues(*node, call.arguments, error))
            return false;
        calls.push_back(call);
    }
    return true;
}

bool readClass(const wxXmlNode& node, ComponentClass& cls, std::string& error)
{
    if (!named(node, cls.name)) {
        error = "ClassInfo without a name" + where(node);
        return false;
    }
    cls.parent = node.GetAttribute(wxS("Extends")).ToStdWstring();
    // Groups may come in any order and more than once, as their contents are appended. Elements of
    // other names are passed over.
    for (const wxXmlNode* group = node.GetChildren(); group; group = group->GetNext()) {
        if (group->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (group->GetName() == wxS("Methods") && !readCalls(*group, wxS("Method"), cls.methods, error))
            return false;
        if (group->GetName() == wxS("Events") && !readCalls(*group, wxS("Event"), cls.events, error))
            return false;
        if (group->GetName() == wxS("Properties") && !readValues(*group, cls.properties, error))
            return false;
    }
    return true;
}

} // namespace

bool readComponentClasses(const std::filesystem::path& file, std::vector<ComponentClass>& classes, std::string& error)
{
    wxXmlDocument document;
    {
        // The toolkit's own complaint would go to a message box or standard error; the reason goes to the caller.
        wxLogNull quiet;
        // Kept whitespace shows up as text nodes between the elements, which is why the loops test
        // the node type before the name.
        if (!document.Load(wxString(file.wstring()), wxS("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES)) {
            error = "cannot read the class descriptions " + file.string();
            return false;
        }
    }
    if (!document.GetRoot() || document.GetRoot()->GetName() != wxS("AllClasses")) {
        error = file.string() + " holds no class descriptions (its root is not AllClasses)";
        return false;
    }
    // Emptied only now, so a file that does not load or has the wrong root leaves the caller's
    // list alone. A class that fails later leaves the classes read before it.
    classes.clear();
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != wxS("ClassInfo"))
            continue;
        ComponentClass cls;
        if (!readClass(*node, cls, error)) {
            error = file.string() + ": " + error;
            return false;
        }
        // A later description of a class replaces the earlier one, as the engine reads them.
        std::erase_if(classes, [&](const ComponentClass& earlier) { return earlier.name == cls.name; });
        // Added at the end, so a replacement takes the later position: A, B and A again give B, A.
        classes.push_back(std::move(cls));
    }
    return true;
}

// The result points into the given vector and holds only until that vector changes. An empty name,
// as the parent of a class that extends none, finds nothing in a list read from a file, because
// readClass refuses unnamed classes.
const ComponentClass* findComponentClass(const std::vector<ComponentClass>& classes, const std::wstring& name)
{
    for (const ComponentClass& cls : classes)
        if (cls.name == name)
            return &cls;
    return nullptr;
}

std::vector<const ComponentClass*> componentAncestors(const std::vector<ComponentClass>& classes,
                                                      const ComponentClass& cls)
{
    std::vector<const ComponentClass*> chain;
    // Starts with the class itself, so that A extending B extending A gives just B. Classes are
    // told apart by address: cls must be an element of classes, not a copy.
    std::set<const ComponentClass*> met = {&cls};
    for (const ComponentClass* parent = findComponentClass(classes, cls.parent); parent && met.insert(parent).second;
         parent = findComponentClass(classes, parent->parent))
        chain.push_back(parent);
    return chain;
}
