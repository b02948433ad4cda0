#pragma once
// Descriptions of the component classes of the application under test, each read from one class
// element of a class-description file: a class with its parent's name, its methods and events
// (one name space, with parameter names and a documentation text) and its property names.
//
// The results of getParent and findMethod point into the environment: hold a
// VqsEnv::ReadGuard while using them (see vqsenv.h).

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"

#include <string>
#include <string_view>

struct VqXmlNode;

namespace Omrel::VQS {

class VqsEnvEntry {
public:
    // Reads "Name"; a missing or empty one throws ExceptionBase "Invalid method description".
    explicit VqsEnvEntry(const VqXmlNode& node);
    virtual ~VqsEnvEntry() = default;
    VqsEnvEntry(const VqsEnvEntry&) = delete;
    VqsEnvEntry& operator=(const VqsEnvEntry&) = delete;

    std::wstring name;
};

class VqsEnvProperty : public VqsEnvEntry {
public:
    using VqsEnvEntry::VqsEnvEntry;
};

// One parameter of a method or event.
class VqsEnvMethodProperty : public VqsEnvEntry {
public:
    using VqsEnvEntry::VqsEnvEntry;
};

// A method or an event: its parameters in document order and its "Doc" text.
class VqsEnvMethod : public VqsEnvEntry {
public:
    explicit VqsEnvMethod(const VqXmlNode& node);

    // "name(a,b,c)" and the documentation text.
    void getSignature(std::wstring& signature, std::wstring& doc) const;

    Containers::VectorPtr<VqsEnvMethodProperty, true> params;
    std::wstring doc;
};

class VqsEnvClass {
public:
    // Reads "Name" (missing or empty throws ExceptionBase "Invalid class description"),
    // "Extends" and the Events, Methods and Properties groups.
    explicit VqsEnvClass(const VqXmlNode& node);
    VqsEnvClass(const VqsEnvClass&) = delete;
    VqsEnvClass& operator=(const VqsEnvClass&) = delete;

    // The class that parentName denotes now, project descriptions first; null when none.
    VqsEnvClass* getParent() const;
    // The method or event of the name in this class or the nearest ancestor that has one.
    VqsEnvMethod* findMethod(const std::wstring& name) const;
    // This class followed by its ancestors, nearest first. A chain that comes back to a class
    // already on it ends there, so walks over it always end.
    void getAncestry(Containers::Vector<const VqsEnvClass*>& chain) const;

    std::wstring name;
    std::wstring parentName;
    Containers::Map<std::wstring, VqsEnvMethod*> methods;
    Containers::Map<std::wstring, VqsEnvProperty*> properties;
    // Own the entries that the two maps index, in reading order.
    Containers::VectorPtr<VqsEnvMethod, true> methodList;
    Containers::VectorPtr<VqsEnvProperty, true> propertyList;

private:
    void loadMethods(const VqXmlNode& group, std::string_view elementName);
    void loadProperties(const VqXmlNode& group);
};

} // namespace Omrel::VQS
