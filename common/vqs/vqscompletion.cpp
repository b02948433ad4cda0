/*
 * Fills a completion list from three sources: the method tables of engine classes, the live
 * properties of script objects, and the class descriptions held in vqsEnv. Each gatherer walks its
 * source and passes names with a kind to vqsAddCompletion. The list is keyed by name, so where
 * sources overlap the order of the calls decides which kind is shown.
 */
#include "vqs/vqscompletion.h"

#include "vqs/vqsenv.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsrti.h"

namespace Omrel::VQS {

namespace {

// Both method tables hold the constructor as a method named like its class, so comparing names is
// enough to leave it out.
template <class Method>
void addMethodTable(VqsAutoCompleteMap& list, Containers::Hashtable<Method>& table, const std::wstring& constructor)
{
    for (typename Containers::Hashtable<Method>::Iter it(&table); it.current; it++) {
        const std::wstring& name = it.current->item->name;
        if (name != constructor)
            vqsAddCompletion(list, name, VqsAutoCompleteItem::method);
    }
}

} // namespace

void vqsAddCompletion(VqsAutoCompleteMap& list, const std::wstring& name, int32_t kind)
{
    VqsAutoCompleteItem item;
    item.m_Kind = kind;
    list.insert(VqsAutoCompleteKey(name), item);
}

void vqsAddClassMethodCompletions(VqsAutoCompleteMap& list, VqsClassRTI* cls)
{
    addMethodTable(list, cls->instanceMethods, cls->name());
    addMethodTable(list, cls->classMethods, cls->name());
}

void vqsAddPropertyCompletions(VqsAutoCompleteMap& list, const VqsObjectImp& object)
{
    for (Containers::Map<std::wstring, VqsValueStored>::Iterator it(object.properties()); !it.atEnd; it++) {
        if (!vqsIsValidIdent(it.key()))
            continue;
        const VqsValueStored& value = it.data();
        // Functions are recognised by the address of their class object; isObject comes first
        // because getImp is used on the value right after it.
        const bool function = value.isObject() && value.getImp()->getClass() == &vqsFuncClass;
        vqsAddCompletion(list, it.key(), function ? VqsAutoCompleteItem::method : VqsAutoCompleteItem::property);
    }
}

void vqsAddDescribedClassCompletions(VqsAutoCompleteMap& list, const std::wstring& className)
{
    // The descriptions and their parent chain stay put while the guard is held.
    VqsEnv::ReadGuard guard(vqsEnv);
    const VqsEnvClass* cls = vqsEnv.findClass(className);
    if (!cls)
        return;
    Containers::Vector<const VqsEnvClass*> chain;
    cls->getAncestry(chain);
    for (const VqsEnvClass* ancestor : chain) {
        // Within one class properties go in second, so a name described as both ends up as a
        // property; across the chain the later ancestor's kind wins.
        for (Containers::Map<std::wstring, VqsEnvMethod*>::Iterator it(ancestor->methods); !it.atEnd; it++)
            vqsAddCompletion(list, it.key(), VqsAutoCompleteItem::applicationMethod);
        for (Containers::Map<std::wstring, VqsEnvProperty*>::Iterator it(ancestor->properties); !it.atEnd; it++)
            vqsAddCompletion(list, it.key(), VqsAutoCompleteItem::property);
    }
}

void vqsAddDescribedClassNameCompletions(VqsAutoCompleteMap& list)
{
    Containers::Vector<std::wstring> names;
    vqsEnv.getClassNames(names);
    for (const std::wstring& name : names)
        vqsAddCompletion(list, name, VqsAutoCompleteItem::method);
}

void vqsAddRegisteredClassNameCompletions(VqsAutoCompleteMap& list)
{
    for (Containers::Map<std::wstring, VqsClassRTI*>::Iterator it(getVqsRTI()->m_Classes); !it.atEnd; it++)
        if (it.data() != &vqsGlobalClass)
            vqsAddCompletion(list, it.key(), VqsAutoCompleteItem::method);
}

} // namespace Omrel::VQS
