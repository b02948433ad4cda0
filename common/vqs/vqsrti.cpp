/*
 * Fills the method and operator tables of class descriptions, looks methods up and calls class
 * methods. Registration stores a function variant beside an argument count, and a call relies on
 * the two agreeing: the count sizes the argument list, the variant decides how many values are
 * read from it. A description is entered by its name in one process-wide registry, so the name has
 * to be set before registerClass.
 */
#include "vqs/vqsrti.h"

#include "omrellib/_assert.h"

#include <algorithm>
#include <cwctype>

namespace Omrel::VQS {

namespace {

// The argument count that each alternative of the function variants stands for.
constexpr int countOfAlternative(size_t index)
{
    // Alternatives 0 to 3 take that many values; the last, index 4, takes the whole list, hence
    // -1.
    return index == 4 ? -1 : static_cast<int>(index);
}

template <class Table, class Function>
void addMethod(Table& table, const std::wstring& name, Function function, int argCount,
               const std::wstring& description, const std::wstring& signature)
{
    // A count of 1 with a two-value function would make callMethod read a[1] from a list of one.
    DBG_ASSERT(argCount==countOfAlternative(function.index()));
    auto* entry = table.addNew(name);
    entry->name = name;
    entry->function = function;
    entry->argCount = argCount;
    entry->description = description;
    entry->signature = signature.empty() ? genSignature(name, argCount) : signature;
}

} // namespace

std::wstring genSignature(const std::wstring& name, int count)
{
    std::wstring text = name + L"(";
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += L",";
        text += L"argument";
        if (count > 1)
            text += std::to_wstring(i);
    }
    return text + L")";
}

// The result refers to either args or scratch, so both must outlive it. With a count of 2, three
// arguments are cut to the first two, and a single one is followed by a default VqsValue.
const VqsValueVector& fitArguments(const VqsValueVector& args, int count, VqsValueVector& scratch)
{
    if (count < 0 || static_cast<int>(args.size()) == count)
        return args;
    // The smaller size keeps the end iterator inside args when too few arguments came; resize then
    // adds the rest.
    scratch.assign(args.begin(), args.begin() + std::min<size_t>(args.size(), count));
    scratch.resize(count);
    return scratch;
}

VqsClassRTI::VqsClassRTI(const std::wstring& name)
{
    setName(name, nullptr);
}

void VqsClassRTI::setName(const std::wstring& name, const wchar_t* newTypeName)
{
    m_Name = name;
    // Only null asks for the lower-cased name; an empty string is taken as the typeof name itself.
    if (newTypeName) {
        typeName = newTypeName;
    } else {
        typeName.clear();
        for (wchar_t c : name)
            typeName += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
}

void VqsClassRTI::registerImpMethod(const std::wstring& name, VqsImpFuncAddr function, int argCount,
                                    const std::wstring& description, const std::wstring& signature)
{
    addMethod(instanceMethods, name, function, argCount, description, signature);
}

void VqsClassRTI::registerClassMethod(const std::wstring& name, VqsClassFuncAddr function, int argCount,
                                      const std::wstring& description, const std::wstring& signature)
{
    addMethod(classMethods, name, function, argCount, description, signature);
}

void VqsClassRTI::unregisterMethod(const std::wstring& name)
{
    instanceMethods.remove(name);
    classMethods.remove(name);
}

const VqsMethod* VqsClassRTI::findMethod(const std::wstring& name) const
{
    // A class method hides an instance method of the same name.
    if (const VqsMethod* m = classMethods.find(name))
        return m;
    return instanceMethods.find(name);
}

bool VqsClassRTI::getMethodSignature(const std::wstring& name, std::wstring& signature,
                                     std::wstring& description) const
{
    const VqsMethod* m = findMethod(name);
    if (!m)
        return false;
    signature = m->signature;
    description = m->description;
    return true;
}

// Runs class methods only: an instance method's name gives a default VqsValue just as an unknown
// one does, so a caller that must tell these apart asks findMethod first.
VqsValue VqsClassRTI::callMethod(VqsParserBase* parser, const VqsValue& value, const std::wstring& name,
                                 const VqsValueVector& args) const
{
    const VqsClassMethod* f = classMethods.find(name);
    if (!f)
        return VqsValue();
    DBG_ASSERT(f->staticFunc());
    // Declared outside the visit because a may refer to it until the function returns.
    VqsValueVector scratch;
    const VqsValueVector& a = fitArguments(args, f->argCount, scratch);
    const VqsValue* self = &value;
    return std::visit(
        [&](auto fn) -> VqsValue {
            using F = decltype(fn);
            // The branch is chosen at compile time for each alternative, and its indexes stay in
            // range because the list was fitted to argCount.
            if constexpr (std::is_same_v<F, VqsValue (*)(VqsParserBase*, const VqsValue*)>)
                return fn(parser, self);
            else if constexpr (std::is_same_v<F, VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue)>)
                return fn(parser, self, a[0]);
            else if constexpr (std::is_same_v<F, VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue, VqsValue)>)
                return fn(parser, self, a[0], a[1]);
            else if constexpr (std::is_same_v<F, VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue, VqsValue,
                                                               VqsValue)>)
                return fn(parser, self, a[0], a[1], a[2]);
            else
                return fn(parser, self, a);
        },
        f->function);
}

void VqsClassRTI::registerBinaryOper(VqsOperToken token, VqsBinaryOperFunc function)
{
    DBG_ASSERT(token>=0 && token<VqsLexer::tokenCodeCount);
    // A second registration for a token replaces the first.
    binaryOpers[token] = function;
}

void VqsClassRTI::registerClass()
{
    // The registry keeps the bare pointer, so the description must live as long as lookups can
    // return it.
    getVqsRTI()->addClass(this);
}

void VqsRTI::addClass(VqsClassRTI* classRTI)
{
    VqsClassRTI* existing = nullptr;
    DBG_ASSERT_TEXT(!m_Classes.find(classRTI->name(), existing), "!m_Classes.exists(classRTI->name())");
    m_Classes.insert(classRTI->name(), classRTI);
}

VqsClassRTI* VqsRTI::findClass(const std::wstring& name) const
{
    VqsClassRTI* found = nullptr;
    m_Classes.find(name, found);
    return found;
}

VqsRTI* getVqsRTI()
{
    // Built on the first call, so it is ready even for a caller running during static
    // initialisation.
    static VqsRTI globalVqsRTI;
    return &globalVqsRTI;
}

} // namespace Omrel::VQS
