/*
 * Gathers what the help book names by reading the engine's own class registry, method tables, a
 * new Global object and the keyword table. helpClasses() and helpMethods() feed helpWords(), which
 * maps each name to all the places that explain it. An entry with an empty anchor stands for a
 * class page, and the order of a word's entries follows the order in which the sources are read.
 * The map is built on the first call and kept, so a class registered later does not appear in it.
 */
#include "vqhelpbook.h"

#include "vqs/vqserror.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsrti.h"

#include <algorithm>

using namespace Omrel;
using namespace Omrel::VQS;

namespace {

// Classes whose values scripts meet but cannot make with "new".
VqsClassRTI* const unregisteredClasses[] = {&vqsAssertErrorClass, &vqsErrorClass,          &vqsFuncClass,
                                            &vqsRangeErrorClass,  &vqsReferenceErrorClass, &vqsSyntaxErrorClass,
                                            &vqsTypeErrorClass};

// The table serves only as a source of names; the method itself comes from findMethod(). A name
// that occurs twice in a table, or in both tables, therefore ends as one entry with the same
// method. The map also gives the name order.
template <class Method>
void addMethods(std::map<std::wstring, const VqsMethod*>& byName, Containers::Hashtable<Method>& table,
                const VqsClassRTI& cls)
{
    for (typename Containers::Hashtable<Method>::Iter it(&table); it.current; it++) {
        const std::wstring& name = it.current->item->name;
        // The entry a call finds: the class method before the instance method, the newest of a name.
        if (name != cls.name())
            byName[name] = cls.findMethod(name);
    }
}

} // namespace

std::vector<VqsClassRTI*> helpClasses()
{
    std::vector<VqsClassRTI*> classes;
    for (Containers::Map<std::wstring, VqsClassRTI*>::Iterator it(getVqsRTI()->m_Classes); !it.atEnd; it++)
        classes.push_back(it.data());
    classes.insert(classes.end(), std::begin(unregisteredClasses), std::end(unregisteredClasses));
    return classes;
}

bool helpClassRegistered(const VqsClassRTI& cls)
{
    // Compares addresses, so a class counts only when the registry holds this very object under
    // its name, not another one of the same name.
    return getVqsRTI()->findClass(cls.name()) == &cls;
}

std::wstring helpClassPage(const std::wstring& className)
{
    return L"reference/" + className + L".html";
}

const VqsMethod* helpConstructor(const VqsClassRTI& cls)
{
    return cls.findMethod(cls.name());
}

std::vector<const VqsMethod*> helpMethods(VqsClassRTI& cls)
{
    std::map<std::wstring, const VqsMethod*> byName;
    addMethods(byName, cls.classMethods, cls);
    addMethods(byName, cls.instanceMethods, cls);
    std::vector<const VqsMethod*> methods;
    for (const auto& [name, method] : byName)
        methods.push_back(method);
    return methods;
}

std::vector<HelpGlobalProperty> helpGlobalProperties()
{
    const VqsValue global = VqsValue::newComplex(new VqsGlobalImp);
    // A borrowed pointer into the value above, which must stay in scope until the loop has ended.
    const auto* object = static_cast<const VqsObjectImp*>(global.getImp());
    std::vector<HelpGlobalProperty> properties;
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(object->properties()); !it.atEnd; it++) {
        const VqsValue value = it.data();
        HelpGlobalProperty property{it.key(), value.toPrintableString(1), std::wstring()};
        // Only an object has a class to name here; other values keep the empty string.
        if (value.isObject())
            property.className = value.getClass()->name();
        properties.push_back(property);
    }
    return properties;
}

const std::map<std::wstring, std::vector<HelpEntry>>& helpWords()
{
    // A function-local static, so the language makes sure that the lambda runs once even when
    // threads meet here.
    static const std::map<std::wstring, std::vector<HelpEntry>> words = [] {
        std::map<std::wstring, std::vector<HelpEntry>> found;
        for (VqsClassRTI* cls : helpClasses()) {
            const std::wstring page = helpClassPage(cls->name());
            // The word gets one entry per place: a method found in two classes has two, each with
            // its own page and the method name as anchor. A class whose name is also a method
            // elsewhere has both kinds.
            found[cls->name()].push_back({page, std::wstring()});
            for (const VqsMethod* method : helpMethods(*cls))
                found[method->name].push_back({page, method->name});
        }
        for (const HelpGlobalProperty& property : helpGlobalProperties())
            found[property.name].push_back({helpClassPage(vqsGlobalClass.name()), property.name});
        // A keyword that is also a class or method name gains a further entry and replaces none.
        for (int i = 0; i < VqsKeywordCount; ++i)
            found[VqsKeywords[i].text].push_back({helpLanguagePage, VqsKeywords[i].text});
        return found;
    }();
    return words;
}
