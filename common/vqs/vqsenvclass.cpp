/*
 * Builds class descriptions from XML nodes and answers questions about inheritance. Constructors
 * read the attributes and child groups, and addEntry files each method, event or property in a map
 * for lookup and in a list that owns it. Parents are kept by name and looked up in vqsEnv on each
 * step, so load order does not matter and a replaced parent takes effect at once. findMethod and
 * getAncestry share walkChain.
 */
#include "vqs/vqsenvclass.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "omrellib/_utf8.h"
#include "vqs/vqsenv.h"
#include "vqs/vqxmlnode.h"

#include <boost/format.hpp>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

// A missing attribute and an empty one give the same result, which is why the constructors need
// just one test for empty.
std::wstring attribute(const VqXmlNode& node, std::string_view name)
{
    const std::string* value = node.attribute(name);
    return value ? fromUtf8(*value) : std::wstring();
}

// Calls visit with each class of the chain from start on, nearest first, until visit answers
// true, the chain ends or it comes back to a class already visited.
template <class Visit>
void walkChain(const VqsEnvClass* start, Visit visit)
{
    // Held for the whole walk: the guard inside findClass ends with each step, and a writer could
    // then delete the class just found. For A extends B extends A, the second insert of A fails
    // and the walk ends after B.
    VqsEnv::ReadGuard guard(vqsEnv);
    Containers::Set<const VqsEnvClass*> seen;
    for (const VqsEnvClass* c = start; c && seen.insert(c); c = c->getParent())
        if (visit(c))
            return;
}

// Adds entry to index and list unless index has its name already; then the first one stays.
template <class Entry>
void addEntry(Entry* entry, Containers::Map<std::wstring, Entry*>& index,
              Containers::VectorPtr<Entry, true>& list, const wchar_t* duplicateTrace, const std::wstring& className)
{
    if (!index.insert(entry->name, entry)) {
        DBG_TRACE(boost::wformat(duplicateTrace) % entry->name % className);
        // Neither the map nor the list took the entry, so nothing else would free it.
        delete entry;
        return;
    }
    list.push_back(entry);
}

} // namespace

VqsEnvEntry::VqsEnvEntry(const VqXmlNode& node) : name(attribute(node, "Name"))
{
    // Also reached for properties and parameters. One nameless entry makes the construction of its
    // whole class fail; entries already listed are freed with their lists.
    if (name.empty())
        throw Exceptions::ExceptionBase(L"Invalid method description");
}

VqsEnvMethod::VqsEnvMethod(const VqXmlNode& node) : VqsEnvEntry(node), doc(attribute(node, "Doc"))
{
    for (const VqXmlNode& child : node.children)
        if (child.isElement("Property"))
            params.push_back(new VqsEnvMethodProperty(child));
}

void VqsEnvMethod::getSignature(std::wstring& signature, std::wstring& docText) const
{
    signature = name + L"(";
    for (unsigned i = 0; i < params.size(); ++i) {
        if (i > 0)
            signature += L",";
        signature += params[i]->name;
    }
    signature += L")";
    docText = doc;
}

VqsEnvClass::VqsEnvClass(const VqXmlNode& node) : name(attribute(node, "Name")), parentName(attribute(node, "Extends"))
{
    if (name.empty())
        throw Exceptions::ExceptionBase(L"Invalid class description");
    // Events and methods go into the same map, so if both groups have a "click", the one that
    // comes first in the document stays.
    for (const VqXmlNode& child : node.children) {
        if (child.isElement("Events"))
            loadMethods(child, "Event");
        else if (child.isElement("Methods"))
            loadMethods(child, "Method");
        else if (child.isElement("Properties"))
            loadProperties(child);
    }
}

void VqsEnvClass::loadMethods(const VqXmlNode& group, std::string_view elementName)
{
    for (const VqXmlNode& child : group.children)
        if (child.isElement(elementName))
            addEntry(new VqsEnvMethod(child), methods, methodList, L"Duplicate method/event %1% for class %2%", name);
}

void VqsEnvClass::loadProperties(const VqXmlNode& group)
{
    for (const VqXmlNode& child : group.children)
        if (child.isElement("Property"))
            addEntry(new VqsEnvProperty(child), properties, propertyList, L"ENV: Duplicate property %1% for class %2%",
                     name);
}

VqsEnvClass* VqsEnvClass::getParent() const
{
    return parentName.empty() ? nullptr : vqsEnv.findClass(parentName);
}

VqsEnvMethod* VqsEnvClass::findMethod(const std::wstring& methodName) const
{
    VqsEnvMethod* found = nullptr;
    // A hit in the map ends the walk, so a class's own method hides an inherited one; with no hit,
    // found stays null.
    walkChain(this, [&](const VqsEnvClass* c) { return c->methods.find(methodName, found); });
    return found;
}

void VqsEnvClass::getAncestry(Containers::Vector<const VqsEnvClass*>& chain) const
{
    chain.clear();
    walkChain(this, [&](const VqsEnvClass* c) {
        // The pointers outlive the guard of the walk, so the caller holds its own ReadGuard for as
        // long as it uses chain.
        chain.push_back(c);
        return false;
    });
}

} // namespace Omrel::VQS
