#pragma once
// Class descriptions: name, typeof name, help text, constructor function, binary operators and two
// method tables (instance methods run on an object's implementation, class methods on a value of
// any kind), and the registry of the classes that scripts may name after "new".
//
// Method tables are hash tables of 113 buckets; a later entry of a name hides an earlier one.
// Dispatch never reports a wrong number of arguments: missing ones are null, extra ones dropped.

#include "omrellib/_btree.h"
#include "omrellib/_hashtable.h"
#include "vqs/vqstokencodes.h"
#include "vqs/vqsvalue.h"

#include <array>
#include <string>
#include <variant>

namespace Omrel::VQS {

class VqsObjectImp;

using VqsBinaryOperFunc = void (*)(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right,
                                   VqsOperToken token);
using VqsConstructorFunc = VqsValue (*)();

// Instance methods: member functions of an implementation class, by argument form.
using VqsImpFuncAddr = std::variant<VqsValue (VqsObjectImp::*)(VqsParserBase*),
                                    VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&),
                                    VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&, const VqsValue&),
                                    VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValue&, const VqsValue&,
                                                               const VqsValue&),
                                    VqsValue (VqsObjectImp::*)(VqsParserBase*, const VqsValueVector&)>;

// Class methods: free functions of the value the method is called on.
using VqsClassFuncAddr = std::variant<VqsValue (*)(VqsParserBase*, const VqsValue*),
                                      VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue),
                                      VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue, VqsValue),
                                      VqsValue (*)(VqsParserBase*, const VqsValue*, VqsValue, VqsValue, VqsValue),
                                      VqsValue (*)(VqsParserBase*, const VqsValue*, const VqsValueVector&)>;

class VqsNamedRTIObject {
public:
    virtual ~VqsNamedRTIObject() = default;
    virtual const std::wstring& name() const = 0;
};

class VqsMethod {
public:
    virtual ~VqsMethod() = default;
    virtual bool staticFunc() const = 0;

    std::wstring name;  // the hash table's key
    std::wstring signature;
    int argCount = 0;   // -1: any number, passed as the whole list
    std::wstring description;
};

class VqsImpMethod : public VqsMethod {
public:
    bool staticFunc() const override { return false; }
    VqsImpFuncAddr function;
};

class VqsClassMethod : public VqsMethod {
public:
    bool staticFunc() const override { return true; }
    VqsClassFuncAddr function;
};

// The generated call form: "f()", "f(argument)", "f(argument1,argument2)".
std::wstring genSignature(const std::wstring& name, int count);

// Brings an argument list to a declared count (-1 keeps it); `scratch` holds a changed copy.
const VqsValueVector& fitArguments(const VqsValueVector& args, int count, VqsValueVector& scratch);

class VqsClassRTI : public VqsNamedRTIObject {
public:
    explicit VqsClassRTI(const std::wstring& name);
    VqsClassRTI(const VqsClassRTI&) = delete;
    VqsClassRTI& operator=(const VqsClassRTI&) = delete;

    const std::wstring& name() const override { return m_Name; }
    // The typeof name is typeName when given, else the lower-cased name.
    void setName(const std::wstring& name, const wchar_t* typeName);

    // An implementation's member function in the form the instance-method table holds.
    template <class Imp, class... Args>
    static VqsImpFuncAddr impFunction(VqsValue (Imp::*function)(VqsParserBase*, Args...))
    {
        using BaseFunc = VqsValue (VqsObjectImp::*)(VqsParserBase*, Args...);
        return VqsImpFuncAddr(static_cast<BaseFunc>(function));
    }
    template <class Imp, class... Args>
    void registerImpMethod(const std::wstring& name, VqsValue (Imp::*function)(VqsParserBase*, Args...),
                           int argCount, const std::wstring& description, const std::wstring& signature)
    {
        registerImpMethod(name, impFunction(function), argCount, description, signature);
    }
    void registerImpMethod(const std::wstring& name, VqsImpFuncAddr function, int argCount,
                           const std::wstring& description, const std::wstring& signature);
    void registerClassMethod(const std::wstring& name, VqsClassFuncAddr function, int argCount,
                             const std::wstring& description, const std::wstring& signature);
    // Removes the newest entry of the name from each method table.
    void unregisterMethod(const std::wstring& name);
    const VqsMethod* findMethod(const std::wstring& name) const;
    bool getMethodSignature(const std::wstring& name, std::wstring& signature, std::wstring& description) const;
    VqsValue callMethod(VqsParserBase* parser, const VqsValue& value, const std::wstring& name,
                        const VqsValueVector& args) const;

    void registerBinaryOper(VqsOperToken token, VqsBinaryOperFunc function);
    // Inline, by index: every binary operation asks.
    VqsBinaryOperFunc findBinaryOper(VqsOperToken token) const
    {
        return token >= 0 && token < VqsLexer::tokenCodeCount ? binaryOpers[token] : nullptr;
    }

    void registerClass();

    std::wstring m_Name;
    std::wstring typeName;
    std::wstring description;
    VqsConstructorFunc constructorFunc = nullptr;
    std::array<VqsBinaryOperFunc, VqsLexer::tokenCodeCount> binaryOpers{}; // by token code
    Containers::Hashtable<VqsImpMethod> instanceMethods{113};
    Containers::Hashtable<VqsClassMethod> classMethods{113};
};

class VqsRTI {
public:
    void addClass(VqsClassRTI* classRTI);
    VqsClassRTI* findClass(const std::wstring& name) const;

    Containers::Map<std::wstring, VqsClassRTI*> m_Classes;
};

VqsRTI* getVqsRTI();

// Registers the built-in classes that scripts may name after "new"; once, at start-up.
void vqsRegisterAllClasses();

} // namespace Omrel::VQS
