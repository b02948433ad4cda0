#pragma once
// The plain script Object and the base of every built-in object implementation: an ordered map
// of named properties (names in code-point order), identity equality, deep equality, and the
// dispatch of script calls to the member functions registered in the object's class.
//
// Every change of a property map takes vqsValueCS, so that a collection running on another
// thread never walks a map while it changes.

#include "omrellib/_btree.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsvalueimp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Omrel::VQS {

class VqsObjectImp : public VqsComplexValueImp {
public:
    static const wchar_t* const LENGTH_PROP_NAME;

    ~VqsObjectImp() override;

    VqsClassRTI* getClass() const override;
    std::wstring toString(VqsParserBase* parser) const override;
    std::wstring toPrintableString(int depth) const override;
    double toNumber() const override;
    bool toBool() const override;
    bool isEqual(VqsRuntimeErrorObserver* observer, const VqsValue& value) const override;
    bool isEqualDeep(VqsRuntimeErrorObserver* observer, const VqsValue& value, DeepCompareSet& visited) const override;
    void getImpReferences(Containers::Vector<VqsComplexValueImp*>& out) const override;
    void cleanForGC() override;
    bool hasMethod(const std::wstring& name) const override;
    VqsValue callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args) override;
    // A method the object's class provides; a call prefers it to a script function of the same name.
    virtual bool hasBuiltInMethod(const std::wstring& name) const;
    bool getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                            std::wstring& description) const override;
    bool hasProperty(const std::wstring& name) const override;
    VqsValue getProperty(VqsParserBase* parser, const std::wstring& name) const override;
    void setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) override;
    void deleteProperty(VqsParserBase* parser, const std::wstring& name) override;

    // The script methods of the Object class.
    VqsValue Object(VqsParserBase* parser);
    VqsValue toStringFunc(VqsParserBase* parser);

    int propertyCount() const { return m_Props.size(); }
    // How many slots below a length that a peer gave can hold elements: the length truncated, but
    // no more than the properties besides "length"; 0 for NaN or a length below 1.
    int elementCountBelow(double length) const;
    // The property map in name order, for reading; nothing may change it during the walk.
    const Containers::Map<std::wstring, VqsValueStored>& properties() const { return m_Props; }
    // The plain map's slot of a name, or null; valid while layout() stays the same.
    VqsValueStored* propertySlot(const std::wstring& name) { return m_Props.lookup(name); }
    // Changes whenever a name is added or removed; never the same for two layouts of any objects.
    uint64_t layout() const { return m_Layout; }
    // Lets go of every value for another use when the one value that holds the object is all that
    // refers to it; false, changing nothing, when anything else holds it too. A few names stay, with
    // no value, for bindNames: a function's next call most often binds the same ones.
    bool emptyForReuse();
    // Makes the names, and only they, its properties, each with the value at its index or null past
    // the end: a call's locals. Names left by emptyForReuse that are exactly these keep their slots.
    void bindNames(const Containers::Vector<std::wstring>& names, const VqsValueVector& values);

protected:
    // The map operations under vqsValueCS, for derived classes that bypass their own setProperty.
    void storeProp(const std::wstring& name, const VqsValue& value);
    void removeProp(const std::wstring& name);
    // Reads the plain map, whatever a derived class does in getProperty.
    VqsValue readProp(const std::wstring& name) const;

    // One pair of a deep comparison: the two property maps name by name; nested object pairs are
    // queued, not recursed. A class with contents beyond the map compares them too.
    virtual bool compareDeep(VqsRuntimeErrorObserver* observer, const VqsObjectImp* other,
                             DeepCompareSet& visited) const;

    Containers::Map<std::wstring, VqsValueStored> m_Props;

private:
    void newLayout();
    // Whether the properties are exactly these names, each once; then slots holds each name's slot.
    bool holdsExactly(const Containers::Vector<std::wstring>& names, std::vector<VqsValueStored*>& slots);

    uint64_t m_Layout = 0;
};

// Whether a property slot (null for none) holds a script function.
bool holdsFunction(const VqsValueStored* stored);

class VqsObjectClass : public VqsClassRTI {
public:
    VqsObjectClass();

    static VqsValue constructorFuncImp();
    VqsValue callMethod(VqsParserBase* parser, VqsObjectImp* object, const std::wstring& name,
                        const VqsValueVector& args) const;
};

extern VqsObjectClass vqsObjectClass;

// A property of a plain Object, null for any other value: reading a property of a Locator, say,
// would ask the agent. For values that come from outside, such as an agent's payloads.
VqsValue plainObjectProperty(const VqsValue& value, const std::wstring& name);

void objectOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token);

} // namespace Omrel::VQS
