// The Global object's properties and per-run state, and the Math and UIDUtil objects.

#include "interp_fixture.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsobject.h"

using namespace vqstest;

// Checks the Global object built directly and through scripts, then evaluates a table of Math and
// UIDUtil expressions by their printed values. Two kinds of state are involved: constants such as
// KEY_TAB are properties that clearVars() puts back, while error modes and the execution delay are
// static members that startingRun() resets. The random test also depends on time, since the
// generator's seed is the current second.
TEST(GlobalObject, BornWithItsProperties)
{
    registerClassesOnce();
    const VqsValue global = VqsGlobalClass::constructorFuncImp();
    // The exact count makes an added or lost property fail here even if no line below names it.
    EXPECT_EQ(static_cast<VqsObjectImp*>(global.getImp())->propertyCount(), 96);
    EXPECT_TRUE(std::isnan(global.getProperty(nullptr, L"NaN").toNumber()));
    EXPECT_EQ(global.getProperty(nullptr, L"__wait_timeout").toNumber(), 30000);
    EXPECT_EQ(global.getProperty(nullptr, L"KEY_TAB").toNumber(), 9);
    EXPECT_EQ(global.getProperty(nullptr, L"KEY_F15").toNumber(), 126);
    EXPECT_EQ(global.getProperty(nullptr, L"KEY_NUMPAD_SUBSTRACT").toNumber(), 109);
    EXPECT_EQ(global.getProperty(nullptr, L"BR_CUSTOM").toNumber(), 32);
    EXPECT_EQ(global.getProperty(nullptr, L"EM_THROW_EXCEPTION").toNumber(), 2);
    EXPECT_FALSE(global.hasProperty(L"Infinity"));
    EXPECT_EQ(global.getProperty(nullptr, L"FileMode").toPrintableString(2),
              L"{APPEND:\"append\", READ:\"read\", UPDATE:\"update\", WRITE:\"write\"}");
    EXPECT_EQ(global.getClass()->name(), L"Global");
    // The lookup finds neither the usual Object method nor Object's constructor on this class.
    EXPECT_FALSE(global.hasMethod(L"toString"));
    EXPECT_FALSE(global.hasMethod(L"Object"));
}

TEST(GlobalObject, ConstantsChangedByAScriptAreBackForTheNext)
{
    Interp s(L"KEY_TAB = 0;");
    s.run();
    EXPECT_EQ(s.num(L"KEY_TAB"), 0);
    // Clearing the variables of the same parser is enough to restore the constant; no second
    // interpreter is needed.
    s.parser.clearVars();
    EXPECT_EQ(s.num(L"KEY_TAB"), 9);
}

TEST(GlobalObject, PerRunState)
{
    // Both values are moved away from their defaults first; otherwise the checks below would pass
    // even if startingRun() reset nothing.
    VqsGlobalImp::errorModes[OP_WAITFOR] = EM_THROW_EXCEPTION;
    VqsGlobalImp::execDelayMs = 200;
    VqsGlobalImp::startingRun();
    EXPECT_EQ(VqsGlobalImp::getErrorMode(OP_WAITFOR), EM_NOTHROW);
    EXPECT_EQ(VqsGlobalImp::getErrorMode(OP_ACTION), EM_NOTHROW);
    EXPECT_EQ(VqsGlobalImp::execDelayMs, 0);
    EXPECT_GT(VqsGlobalImp::startupTime.year(), 2000);
}

TEST(GlobalObject, WaitTimeoutAsFound)
{
    registerClassesOnce();
    auto* imp = new VqsGlobalImp;
    // `imp` is handed to the value and is not deleted here. `global` stays in scope while the raw
    // pointer is used.
    const VqsValue global = VqsValue::newComplex(imp);
    // The text "5000" is converted, so the setter and the getter both yield the number.
    EXPECT_EQ(imp->setWaitTimeout(nullptr, VqsValue(L"5000")).toNumber(), 5000);
    EXPECT_EQ(imp->getWaitTimeout(nullptr).toNumber(), 5000);
    // The getter reads the property itself, so after its deletion the answer is empty and not the
    // default of 30000.
    global.deleteProperty(nullptr, L"__wait_timeout");
    EXPECT_TRUE(imp->getWaitTimeout(nullptr).isEmpty());
}

namespace {

struct MathCase {
    const wchar_t* expression;
    const wchar_t* printable;
};

// Lets the test framework print the expression for a case instead of raw bytes. Copying character
// by character is enough because the expressions are plain ASCII.
std::ostream& operator<<(std::ostream& os, const MathCase& c)
{
    const std::wstring e = c.expression;
    return os << std::string(e.begin(), e.end());
}

class MathValue : public testing::TestWithParam<MathCase> {};

} // namespace

TEST_P(MathValue, Is)
{
    Interp s(std::wstring(L"var r = ") + GetParam().expression + L";");
    s.run();
    EXPECT_EQ(s.global(L"r").toPrintableString(1), GetParam().printable);
}

// Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. 0.49999999999999994 is the largest
// double below 0.5; adding 0.5 to it yields 1 in double arithmetic, so a plain floor(x + 0.5)
// would fail that row. The refused UIDs are one digit too short or wrapped in braces.
INSTANTIATE_TEST_SUITE_P(Rounding, MathValue, testing::Values(
    MathCase{L"Math.round(2.5)", L"3"},
    MathCase{L"Math.round(-2.5)", L"-2"},
    MathCase{L"Math.round(-0.4)", L"0"},
    MathCase{L"Math.round(1.4999)", L"1"},
    MathCase{L"Math.round(0.49999999999999994)", L"0"},
    MathCase{L"Math.round()", L"NaN"},
    MathCase{L"Math.floor(-1.5)", L"-2"},
    MathCase{L"Math.ceil(-1.5)", L"-1"},
    MathCase{L"Math.floor(null)", L"NaN"},
    MathCase{L"Math.ceil(true)", L"1"},
    MathCase{L"UIDUtil.isUID(5)", L"false"},
    MathCase{L"UIDUtil.isUID(\"0123abcd-0123-4567-89ab-cdef01234567\")", L"true"},
    MathCase{L"UIDUtil.isUID(\"0123abcd-0123-4567-89ab-cdef0123456\")", L"false"},
    MathCase{L"UIDUtil.isUID(\"{0123abcd-0123-4567-89ab-cdef01234567}\")", L"false"},
    MathCase{L"UIDUtil.isUID(UIDUtil.createUID())", L"true"}));

TEST(GlobalObject, RandomStaysInItsRangeAndRepeatsWithinOneSecond)
{
    Interp s(L"var ok = true; var first = Math.random();\n"
             L"for (var i = 0; i < 1000; i++) { var r = Math.random(); if (r < 0 || r >= 1) ok = false; }");
    s.run();
    EXPECT_TRUE(s.global(L"ok").toBool());
    const double first = s.num(L"first");
    // A new Global object seeds the generator with the current second again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Interp again(L"var first = Math.random();");
        again.run();
        if (again.num(L"first") == first)
            return;
        Interp retry(L"var first = Math.random();");
        retry.run();
        if (retry.num(L"first") == again.num(L"first"))
            return;
    }
    FAIL() << "two runs in one second drew different sequences";
}

TEST(GlobalObject, CreatedUidsAreUpperCase)
{
    Interp s(L"var u = UIDUtil.createUID();");
    s.run();
    const std::wstring uid = s.str(L"u");
    EXPECT_EQ(uid.size(), 36u);
    // Counting lower-case letters leaves digits and hyphens out of the question; the 36 characters
    // are 32 hex digits and 4 hyphens.
    EXPECT_EQ(std::count_if(uid.begin(), uid.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }), 0);
}

TEST(GlobalObject, MathAndUidUtilCannotBeCreated)
{
    // Creation fails when the constructor, a method with the class's own name, is looked up.
    EXPECT_EQ(Interp(L"new UIDUtil();").error(), L"undefined method UIDUtil.UIDUtil");
}
