/*
 * Checks the class tables behind script objects: how methods are registered, found and called,
 * which operators and typeof names classes carry, and which classes scripts can look up by name.
 * The takeTwo function and the ProbeImp methods store what they receive in the shared lastArgs,
 * and a test reads it straight after the call because the next one overwrites it. ProbeClass
 * enters those methods in its table, and ProbeImp::getClass leads a call on an instance to that
 * table. Tests that use the registry fill it with registerClassesOnce first.
 */
#include "vqs/vqsarray.h"
#include "vqs/vqserror.h"
#include "vqs/vqsfunc.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsrti.h"
#include "vqs/vqsstring.h"

#include "test_parser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Omrel::VQS;

namespace {

// Records the arguments it was called with.
VqsValueVector lastArgs;

VqsValue takeTwo(VqsParserBase*, const VqsValue*, VqsValue a, VqsValue b)
{
    // The list is replaced whole, so its size shows how many arguments arrived, not how many the
    // caller gave.
    lastArgs = {a, b};
    return VqsValue(1);
}
// This function and the next differ only in their result, 1 or 2, which tells a test which entry
// was called.
VqsValue first(VqsParserBase*, const VqsValue*)
{
    return VqsValue(1);
}
VqsValue second(VqsParserBase*, const VqsValue*)
{
    return VqsValue(2);
}

class ProbeImp : public VqsObjectImp {
public:
    VqsValue one(VqsParserBase*, const VqsValue& a)
    {
        lastArgs = {a};
        return VqsValue(1);
    }
    // Registered with the count -1, which hands over the argument list as given, neither padded
    // nor cut.
    VqsValue all(VqsParserBase*, const VqsValueVector& args)
    {
        lastArgs = args;
        return VqsValue(static_cast<int>(args.size()));
    }
    // Defined further down, because it returns the address of probeClass, which needs the complete
    // ProbeImp for its method pointers.
    VqsClassRTI* getClass() const override;
};

class ProbeClass : public VqsObjectClass {
public:
    ProbeClass()
    {
        setName(L"Probe", nullptr);
        registerImpMethod(L"one", &ProbeImp::one, 1, L"d", L"");
        registerImpMethod(L"all", &ProbeImp::all, -1, L"d", L"");
    }
} probeClass;

VqsClassRTI* ProbeImp::getClass() const
{
    return &probeClass;
}

} // namespace

TEST(Rti, GeneratedSignatures)
{
    // A single parameter carries no number; from two on they are numbered from 1. A count of -1
    // looks the same as 0.
    struct Case {
        const wchar_t* name;
        int count;
        const wchar_t* expected;
    } cases[] = {
        {L"isUID", 1, L"isUID(argument)"},
        {L"f", 3, L"f(argument1,argument2,argument3)"},
        {L"f", 2, L"f(argument1,argument2)"},
        {L"f", 0, L"f()"},
        {L"f", -1, L"f()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(genSignature(c.name, c.count), c.expected);
    std::wstring signature, description;
    ASSERT_TRUE(probeClass.getMethodSignature(L"one", signature, description));
    EXPECT_EQ(signature, L"one(argument)");
}

TEST(Rti, ClassMethodArgumentsArePaddedAndCut)
{
    VqsClassRTI cls(L"Test");
    cls.registerClassMethod(L"two", takeTwo, 2, L"", L"");
    // One argument for two parameters: the missing second arrives as null. In the call with three,
    // the last is dropped.
    cls.callMethod(nullptr, VqsValue(0), L"two", {VqsValue(5)});
    ASSERT_EQ(lastArgs.size(), 2u);
    EXPECT_EQ(lastArgs[0].toNumber(), 5);
    EXPECT_TRUE(lastArgs[1].isEmpty());
    cls.callMethod(nullptr, VqsValue(0), L"two", {VqsValue(1), VqsValue(2), VqsValue(3)});
    EXPECT_EQ(lastArgs[1].toNumber(), 2);
    // Calling an unknown method gives null and raises nothing.
    EXPECT_TRUE(cls.callMethod(nullptr, VqsValue(0), L"none", {}).isEmpty());
}

TEST(Rti, InstanceMethodArgumentsArePaddedAndCut)
{
    VqsValue probe = VqsValue::newComplex(new ProbeImp);
    // No arguments at all still reach the method as one null value.
    probe.callMethod(nullptr, L"one", {});
    ASSERT_EQ(lastArgs.size(), 1u);
    EXPECT_TRUE(lastArgs[0].isEmpty());
    probe.callMethod(nullptr, L"one", {VqsValue(3), VqsValue(4)});
    EXPECT_EQ(lastArgs[0].toNumber(), 3);
    EXPECT_EQ(probe.callMethod(nullptr, L"all", {VqsValue(1), VqsValue(2), VqsValue(3)}).toNumber(), 3);
    // The inherited Object methods stay unless a class removes them.
    EXPECT_EQ(probe.callMethod(nullptr, L"Object", {VqsValue(5)}).getImp(), probe.getImp());
}

TEST(Rti, TheNewestEntryOfANameWinsAndUnregisterUncoversTheOlder)
{
    // Entries of one name pile up and lookup takes the newest. Each unregisterMethod removes just
    // that one, so the result goes from 2 to 1 and then to no method.
    VqsClassRTI cls(L"Test");
    cls.registerClassMethod(L"m", first, 0, L"first", L"");
    cls.registerClassMethod(L"m", second, 0, L"second", L"");
    EXPECT_EQ(cls.callMethod(nullptr, VqsValue(), L"m", {}).toNumber(), 2);
    cls.unregisterMethod(L"m");
    EXPECT_EQ(cls.callMethod(nullptr, VqsValue(), L"m", {}).toNumber(), 1);
    EXPECT_EQ(cls.findMethod(L"m")->description, L"first");
    cls.unregisterMethod(L"m");
    EXPECT_EQ(cls.findMethod(L"m"), nullptr);
    // Removing a name that has no entry left must do nothing.
    cls.unregisterMethod(L"m");
}

// String puts its own comparison in place of the one for objects, while Array still finds the
// Object one. An operator that has no entry gives a null pointer.
TEST(Rti, OperatorsAreReplacedByToken)
{
    EXPECT_EQ(vqsStringClass.findBinaryOper(ttEQ), cstrOperCmp);
    EXPECT_EQ(vqsObjectClass.findBinaryOper(ttEQ), objectOperCmp);
    EXPECT_EQ(vqsObjectClass.findBinaryOper(ttPLUS), nullptr);
    EXPECT_EQ(vqsArrayClass.findBinaryOper(ttNE), objectOperCmp);
}

TEST(Rti, RegistryHoldsTheClassesScriptsMayName)
{
    registerClassesOnce();
    const VqsRTI* rti = getVqsRTI();
    for (const wchar_t* name : {L"Object", L"String", L"Array", L"Boolean", L"Number"})
        EXPECT_NE(rti->findClass(name), nullptr) << name;
    // These names must stay unknown to scripts, although classes such as vqsErrorClass exist as
    // C++ objects.
    for (const wchar_t* name : {L"Function", L"null", L"Error", L"TypeError"})
        EXPECT_EQ(rti->findClass(name), nullptr) << name;

    // new Number("12"), new Number(), new Boolean(""), new Object(5)
    const auto construct = [](const wchar_t* cls, const VqsValueVector& args) {
        VqsClassRTI* c = getVqsRTI()->findClass(cls);
        // Follows the two steps of a script's new: a blank value from the class, then the method
        // named like the class. The value checked is the one that method returns, not the blank.
        const VqsValue blank = c->constructorFunc();
        return blank.callMethod(nullptr, cls, args);
    };
    EXPECT_EQ(construct(L"Number", {VqsValue(L"12")}).toNumber(), 12);
    EXPECT_TRUE(std::isnan(construct(L"Number", {}).toNumber()));
    EXPECT_EQ(construct(L"Boolean", {VqsValue(L"")}).getType(), vtBool);
    EXPECT_FALSE(construct(L"Boolean", {VqsValue(L"")}).toBool());
    EXPECT_TRUE(construct(L"Boolean", {VqsValue(L"x")}).toBool());
    // The argument 5 leaves no trace: the result is a plain object without properties.
    const VqsValue object = construct(L"Object", {VqsValue(5)});
    EXPECT_EQ(object.getClass(), &vqsObjectClass);
    EXPECT_EQ(static_cast<VqsObjectImp*>(object.getImp())->propertyCount(), 0);
    EXPECT_EQ(construct(L"String", {VqsValue(3.5)}).toString(nullptr), L"3.5");
    EXPECT_EQ(construct(L"Array", {VqsValue(1), VqsValue(2)}).toString(nullptr), L"1,2");
}

// Arrays, functions and null all answer "object", while each error class has a name of its own.
TEST(Rti, TypeofNames)
{
    struct Case {
        const VqsClassRTI* cls;
        const wchar_t* typeName;
    } cases[] = {
        {&vqsObjectClass, L"object"},        {&vqsStringClass, L"string"}, {&vqsArrayClass, L"object"},
        {&vqsFuncClass, L"object"},          {&vqsFloatClass, L"number"},  {&vqsBoolClass, L"boolean"},
        {&vqsEmptyClass, L"object"},         {&vqsErrorClass, L"error"},   {&vqsTypeErrorClass, L"typeerror"},
        {&vqsAssertErrorClass, L"asserterror"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cls->typeName, c.typeName) << c.cls->name();
}

TEST(RtiDeathTest, RegisteringANameTwiceIsAnAssertion)
{
    // The first registration has to be done already, so that the one below is the second.
    // EXPECT_EXIT runs it in a child process, which leaves this process and its registry to the
    // other tests.
    registerClassesOnce();
    EXPECT_EXIT(vqsObjectClass.registerClass(), testing::ExitedWithCode(Omrel::assertionExitStatus), "");
}
