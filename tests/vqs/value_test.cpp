/*
 * Pins down the behaviour of script values: how numbers become text and 32-bit integers, what
 * counts as true or equal, how strings are escaped, and what primitives do when asked for
 * properties or methods. The last tests look beneath the value at the counted implementation
 * object, where plain values and stored ones, such as properties, keep separate counts. They also
 * walk the global list of live implementations, starting at VqsComplexValueImp::first, to see
 * whether an object still exists.
 */
#include "vqs/vqserror.h"
#include "vqs/vqsnumbertext.h"
#include "vqs/vqsobject.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsquote.h"
#include "vqs/vqsstring.h"
#include "vqs/vqsvalueimp.h"

#include "test_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Omrel::VQS;

namespace {

const double inf = std::numeric_limits<double>::infinity();

// The returned value is the only holder, so the count tests can start from an extRefCnt of 1.
VqsValue newObject()
{
    return VqsObjectClass::constructorFuncImp();
}

} // namespace

TEST(ValueNumberText, PrintsAsTheScriptLanguageWritesNumbers)
{
    // At most 15 significant digits are kept and trailing zeros dropped, so 0.1 + 0.2 prints as
    // 0.3. Exponent form begins at 1e15 upwards and below 0.0001: 1e14 is written out, 1e-5 is
    // not. Negative zero keeps its sign.
    struct Case {
        double value;
        const wchar_t* text;
    } cases[] = {
        {100, L"100"},
        {0.1 + 0.2, L"0.3"},
        {1.0 / 3, L"0.333333333333333"},
        {1e15, L"1e+15"},
        {1e14, L"100000000000000"},
        {1e-5, L"1e-5"},
        {0.0001, L"0.0001"},
        {1.5e-7, L"1.5e-7"},
        {9007199254740992.0, L"9.00719925474099e+15"},
        {-0.0, L"-0"},
        {0, L"0"},
        {1.5e300, L"1.5e+300"},
        {1e21, L"1e+21"},
        {-2.5, L"-2.5"},
        {120, L"120"},
        {1.10, L"1.1"},
        {std::nan(""), L"NaN"},
        {inf, L"Infinity"},
        {-inf, L"-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VqsValue(c.value).primitiveToString(), c.text) << c.value;
}

TEST(ValueNumberText, ExponentCleanUp)
{
    // Trailing zeros of the fraction and leading zeros of the exponent go, and a missing plus sign
    // is added: 1.50000000000000e+000 becomes 1.5e+0. Zeros before the exponent stay when there is
    // no point, as in 100e5.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"1.50000000000000e+000", L"1.5e+0"},
        {L"1.00000000000000e+21", L"1e+21"},
        {L"-0.00000000000000e+00", L"-0e+0"},
        {L"1e-07", L"1e-7"},
        {L"100e5", L"100e+5"},
        {L"123", L"123"},
        {L"e5", L"e5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeZerosFromFloatNumber(c.in), c.out) << c.in;
    // Malformed numbers raise an error that quotes the input, whereas e5 above, with no digit
    // first, comes back unchanged.
    for (const wchar_t* bad : {L".5e+1", L"1e+", L"1ex", L"1e--1"})
        EXPECT_EQ(scriptErrorOf([&] { removeZerosFromFloatNumber(bad); }),
                  std::wstring(L"TypeError: Invalid float number ") + bad);
}

TEST(ValueToInt32, WrapsAtTheEdgesOf32Bits)
{
    // The fraction is cut towards zero, then the value wraps modulo 4294967296: 4294967295 -
    // 4294967296 = -1, and -2147483649 + 4294967296 = 2147483647. NaN and the infinities give 0.
    struct Case {
        double value;
        // The smallest int is written as -2147483647 - 1 in the rows because 2147483648 by itself
        // does not fit an int.
        int expected;
    } cases[] = {
        {2147483647.0, 2147483647},  {2147483648.0, -2147483647 - 1}, {4294967295.0, -1},
        {4294967296.0, 0},           {4294967297.0, 1},               {-2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647}, {-1.9, -1},                      {1.9, 1},
        {-0.0, 0},                   {std::nan(""), 0},               {inf, 0},
        {-inf, 0},                   {1e20, 1661992960},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VqsValue(c.value).toInt32(), c.expected) << c.value;
    // Null becomes 0 here although its toNumber is NaN.
    EXPECT_EQ(VqsValue().toInt32(), 0);
    EXPECT_EQ(VqsValue(true).toInt32(), 1);
    EXPECT_EQ(VqsValue(L" 12px").toInt32(), 12);
}

TEST(ValueConversions, TruthAndTexts)
{
    EXPECT_FALSE(VqsValue(std::nan("")).toBool());
    EXPECT_FALSE(VqsValue(-0.0).toBool());
    EXPECT_TRUE(VqsValue(0.5).toBool());
    EXPECT_FALSE(VqsValue().toBool());
    EXPECT_FALSE(VqsValue(L"").toBool());
    // Only the empty text is false; "0" is not read as a number first.
    EXPECT_TRUE(VqsValue(L"0").toBool());
    EXPECT_TRUE(newObject().toBool());
    EXPECT_EQ(VqsValue().toString(nullptr), L"");
    // The printable form names null, while toString gives an empty text.
    EXPECT_EQ(VqsValue().toPrintableString(3), L"null");
    EXPECT_EQ(VqsValue(true).toString(nullptr), L"true");
    EXPECT_TRUE(std::isnan(VqsValue().toNumber()));
    EXPECT_TRUE(std::isnan(newObject().toNumber()));
    // Compares bits because a comparison of doubles can neither match a NaN nor tell one NaN from
    // another.
    EXPECT_EQ(std::bit_cast<uint64_t>(VqsValue::_NAN_), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_EQ(static_cast<double>(VqsValue(false)), 0.0);
    // The cast is stricter than toNumber: a boolean converts, but null raises an error, and so
    // does text that holds a valid number.
    EXPECT_EQ(scriptErrorOf([] { (void)static_cast<double>(VqsValue()); }), L"TypeError: Invalid conversion");
    EXPECT_EQ(scriptErrorOf([] { (void)static_cast<double>(VqsValue(L"1")); }), L"TypeError: Invalid conversion");
}

TEST(ValuePrintable, StringsAreQuotedAndEscaped)
{
    EXPECT_EQ(VqsValue(L"a\n\"b\"").toPrintableString(1), L"\"a\\n\\\"b\\\"\"");
    EXPECT_EQ(VqsValue(L"\v").toPrintableString(1), L"\"\\u000b\"");
    EXPECT_EQ(quoteStr(L"\\ \r \t \x7f é"), L"\\\\ \\r \\u0009 \\u007f é");
}

TEST(ValueEquality, StrictAndDeep)
{
    EXPECT_FALSE(VqsValue(5).isEqual(nullptr, VqsValue(L"5")));
    EXPECT_TRUE(VqsValue(5).isEqual(nullptr, VqsValue(5.0)));
    EXPECT_FALSE(VqsValue(std::nan("")).isEqual(nullptr, VqsValue(std::nan(""))));
    EXPECT_FALSE(VqsValue(true).isEqual(nullptr, VqsValue(1)));
    EXPECT_TRUE(VqsValue(true).isEqual(nullptr, VqsValue(true)));
    EXPECT_TRUE(VqsValue().isEqual(nullptr, VqsValue()));
    EXPECT_FALSE(VqsValue().isEqual(nullptr, VqsValue(0)));
    EXPECT_TRUE(VqsValue(L"ab").isEqual(nullptr, VqsValue(L"ab")));
    EXPECT_FALSE(VqsValue(L"5").isEqual(nullptr, VqsValue(5)));
    DeepCompareSet visited;
    // Deep comparison treats NaN as equal to NaN, unlike isEqual above, yet still keeps numbers
    // and booleans apart.
    EXPECT_TRUE(VqsValue(std::nan("")).isEqualDeep(nullptr, VqsValue(std::nan("")), visited));
    EXPECT_FALSE(VqsValue(1).isEqualDeep(nullptr, VqsValue(true), visited));
}

TEST(ValueProperties, PrimitivesHaveNone)
{
    EXPECT_EQ(scriptErrorOf([] { VqsValue(5).setProperty(nullptr, L"a", VqsValue(1)); }),
              L"TypeError: cannot set property a on primitive type");
    // Reading a property of a primitive quietly gives null; only writing raises an error.
    EXPECT_TRUE(VqsValue(5).getProperty(nullptr, L"a").isEmpty());
    EXPECT_FALSE(VqsValue(5).hasProperty(L"a"));
    EXPECT_TRUE(VqsValue(5).hasMethod(L"toFixed"));
    EXPECT_FALSE(VqsValue().hasMethod(L"toString"));
    // Null has no methods, but calling one returns null instead of raising an error.
    EXPECT_TRUE(VqsValue().callMethod(nullptr, L"toString", {}).isEmpty());
    EXPECT_EQ(VqsValue(5).callMethod(nullptr, L"toFixed", {VqsValue(2)}).toString(nullptr), L"5.00");
    EXPECT_EQ(VqsValue(true).callMethod(nullptr, L"toString", {}).toString(nullptr), L"true");
    std::wstring signature, description;
    EXPECT_TRUE(VqsValue(1).getMethodSignature(nullptr, L"toFixed", signature, description));
    EXPECT_EQ(signature, L"toFixed(fractionDigits)");
    EXPECT_FALSE(VqsValue(1).getMethodSignature(nullptr, L"nothing", signature, description));
}

TEST(ValueCounts, CopiesCountByForm)
{
    VqsValue object = newObject();
    // A raw pointer adds to neither count, so it can watch them without changing them.
    VqsComplexValueImp* imp = object.getImp();
    EXPECT_EQ(imp->extRefCnt, 1);
    {
        VqsValue copy = object;
        VqsValueStored stored(object);
        VqsValueStored storedCopy = stored;
        // object and copy make 2 plain holders; stored and storedCopy make 2 stored ones.
        EXPECT_EQ(imp->extRefCnt, 2);
        EXPECT_EQ(imp->storedRefCnt, 2);
        // Turning a stored value back into a plain one adds a plain holder and leaves the stored
        // count alone.
        VqsValue back(stored);
        EXPECT_EQ(imp->extRefCnt, 3);
        const VqsValue& self = copy; // an alias, so the compiler does not flag the intended self-assignment
        copy = self;
        back = VqsValue(1);
        // The self-assignment must change nothing; overwriting back with a number gives up one
        // holder, 3 - 1 = 2.
        EXPECT_EQ(imp->extRefCnt, 2);
    }
    EXPECT_EQ(imp->extRefCnt, 1);
    EXPECT_EQ(imp->storedRefCnt, 0);
}

TEST(ValueCounts, AnObjectHeldByAPropertyOutlivesItsLastValue)
{
    VqsValue holder = newObject();
    VqsValue held = newObject();
    held.setProperty(nullptr, L"mark", VqsValue(7));
    holder.setProperty(nullptr, L"p", held);
    VqsComplexValueImp* imp = held.getImp();
    // From here only the property keeps the object alive, and imp may be read only as long as it
    // does.
    held = VqsValue();
    EXPECT_EQ(imp->extRefCnt, 0);
    EXPECT_EQ(imp->storedRefCnt, 1);
    EXPECT_EQ(holder.getProperty(nullptr, L"p").getProperty(nullptr, L"mark").toNumber(), 7);

    // Becomes false as soon as the walk meets imp in the list of live objects.
    bool deleted = true;
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        deleted = deleted && p != imp;
    EXPECT_FALSE(deleted);
    // Removing the property drops the last count, and the object leaves the list without a
    // collection. Afterwards imp is only compared as an address, never followed.
    holder.deleteProperty(nullptr, L"p");
    for (VqsComplexValueImp* p = VqsComplexValueImp::first; p; p = p->next)
        EXPECT_NE(p, imp);
}

TEST(ValueCountsDeathTest, NewComplexOnAHeldImplementationIsAnAssertion)
{
    // The statement runs in a child process, so the assertion's exit does not end the test
    // program. newComplex wants an implementation nobody holds, and object already holds this one.
    EXPECT_EXIT(
        {
            VqsValue object = newObject();
            VqsValue::newComplex(object.getImp());
        },
        testing::ExitedWithCode(Omrel::assertionExitStatus), "");
    // A number has no implementation object, so asking for one is an assertion too.
    EXPECT_EXIT(VqsValue(1).getImp(), testing::ExitedWithCode(Omrel::assertionExitStatus), "");
}
