#pragma once
// Locators: the script values that name one component of the application under test. A Locator
// holds an ordered list of LocatorPart objects, outermost component first; a part is either
// simple (automation class name, name or pattern, optional index) or a list of properties that
// the component must match. Every method call and property read on a Locator that its class
// does not answer itself becomes a synchronous request to the agent.

#include "vqs/vqsobject.h"

#include <string>

namespace Omrel::VQS {

class VqsLocatorPartImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;
};

class VqsLocatorImp : public VqsObjectImp {
public:
    VqsClassRTI* getClass() const override;
    // The text form; empty while an analysis pass runs.
    std::wstring toString(VqsParserBase* parser) const override;
    std::wstring toPrintableString(int depth) const override;
    // The parts are stored references: a cycle through a part is the collector's to break.
    void getImpReferences(Containers::Vector<VqsComplexValueImp*>& out) const override;
    void cleanForGC() override;
    // Every name is a method and a property: what the class lacks goes to the agent.
    bool hasMethod(const std::wstring& name) const override;
    VqsValue callMethod(VqsParserBase* parser, const std::wstring& name, const VqsValueVector& args) override;
    // Call tips: the class's own methods, else the method of the last part's described class.
    bool getMethodSignature(VqsParserBase* parser, const std::wstring& name, std::wstring& signature,
                            std::wstring& description) const override;
    bool hasProperty(const std::wstring& name) const override;
    VqsValue getProperty(VqsParserBase* parser, const std::wstring& name) const override;
    // Assigning to a component's property changes nothing and sends nothing.
    void setProperty(VqsParserBase* parser, const std::wstring& name, const VqsValue& value) override;

    // Script methods. Locator appends a part copied from a property list and returns this
    // locator; addPart appends a simple part from the texts of its arguments and returns null.
    VqsValue Locator(VqsParserBase* parser, const VqsValue& propertyList);
    VqsValue addPart(VqsParserBase* parser, const VqsValue& name, const VqsValue& index, const VqsValue& className);

    // A simple part: name null, a String or a RegExp; index and class name only when not empty.
    void addPart(const VqsValue& name, const std::wstring& index, const std::wstring& className);
    void addPropertyListPart(const VqsValue& part);
    // The parts become the LocatorPart elements "0", "1", ... below the array's "length".
    void setAllParts(const VqsValue& parts);
    // Appends the parts of added to dest; both hold locators.
    static void joinLocators(const VqsValue& dest, const VqsValue& added);

    VqsValueVector parts() const;

protected:
    // Two locators are deeply equal when their parts are, in order.
    bool compareDeep(VqsRuntimeErrorObserver* observer, const VqsObjectImp* other,
                     DeepCompareSet& visited) const override;

private:
    std::wstring text() const;
    // Under vqsValueCS: the collector walks the parts from any thread.
    void appendPart(const VqsValue& part);

    Containers::Vector<VqsValueStored> m_Parts;
};

// A part with "automationClassName" and no property but the three automation ones.
bool isSimpleLocatorPart(const VqsValue& part);

class VqsLocatorClass : public VqsObjectClass {
public:
    VqsLocatorClass();
    static VqsValue constructorFuncImp();
};

class VqsLocatorPartClass : public VqsObjectClass {
public:
    VqsLocatorPartClass();
    static VqsValue constructorFuncImp();
};

extern VqsLocatorClass vqsLocatorClass;
extern VqsLocatorPartClass vqsLocatorPartClass;

} // namespace Omrel::VQS
