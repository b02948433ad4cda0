/*
 * Pins down how numbers, booleans, null, strings and objects behave under operators and built-in
 * methods. Operators go through applyOperator, where the left operand's class picks the
 * implementation, so swapping the operands can change the outcome. In the tables that expect text,
 * scriptErrorOf turns a raised script error into a string, and one expected column can hold either
 * a value or an error message.
 */
#include "vqs/vqsobject.h"
#include "vqs/vqsprimitive.h"
#include "vqs/vqsstring.h"

#include "operators.h"
#include "test_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Omrel::VQS;

namespace {

// NaN is unequal even to itself, so results are tested with std::isnan or by their text, not with
// EXPECT_EQ on the number.
const double nanValue = std::nan("");
const double inf = std::numeric_limits<double>::infinity();

VqsValue object()
{
    return VqsObjectClass::constructorFuncImp();
}

// "true", "false", or the script error the comparison raises.
std::wstring compare(const VqsValue& left, VqsOperToken token, const VqsValue& right)
{
    std::wstring result;
    // If the operator raises an error, the assignment never happens and result stays empty; an
    // empty error text means the comparison succeeded.
    const std::wstring error = scriptErrorOf([&] { result = applyOperator(left, token, right).toString(nullptr); });
    return error.empty() ? result : error;
}

} // namespace

TEST(PrimitiveOperators, EqualityMatrixAcrossClasses)
{
    const VqsValue obj = object();
    const std::wstring typeError = L"TypeError: Comparision to objects not implemented";
    // The rules are not symmetric: 1 == obj is plainly false, while true == obj raises the type
    // error.
    struct Case {
        VqsValue left;
        VqsValue right;
        // Expected outcome of ttEQ; the one for ttNE is derived from it in the loop.
        std::wstring equal;
    } cases[] = {
        // Number on the left: numbers of both sides, never an error.
        {VqsValue(5), VqsValue(L"5"), L"true"},
        {VqsValue(1), VqsValue(true), L"true"},
        {VqsValue(0), VqsValue(), L"false"},
        {VqsValue(nanValue), VqsValue(nanValue), L"false"},
        {VqsValue(1), obj, L"false"},
        // Boolean on the left.
        {VqsValue(true), VqsValue(1), L"true"},
        {VqsValue(true), VqsValue(L"1"), L"true"},
        {VqsValue(false), VqsValue(L"0"), L"true"},
        {VqsValue(true), VqsValue(2), L"false"},
        {VqsValue(false), VqsValue(), L"false"},
        {VqsValue(true), VqsValue(true), L"true"},
        {VqsValue(true), obj, typeError},
        // null on the left.
        {VqsValue(), VqsValue(), L"true"},
        {VqsValue(), VqsValue(0), L"false"},
        {VqsValue(), VqsValue(L""), L"false"},
        // String on the left.
        {VqsValue(L"true"), VqsValue(true), L"true"},
        {VqsValue(L"5"), VqsValue(5), L"true"},
        {VqsValue(L"a"), VqsValue(), L"false"},
        {VqsValue(L"a"), VqsValue(L"a"), L"true"},
        // Objects: identity.
        {obj, obj, L"true"},
        {obj, object(), L"false"},
        {obj, VqsValue(), L"false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare(c.left, ttEQ, c.right), c.equal)
            << c.left.toPrintableString(1) << " == " << c.right.toPrintableString(1);
        // Only "true" and "false" are swapped. An error text stays as it is, since both operators
        // must raise the same error.
        const std::wstring notEqual = c.equal == L"true" ? L"false" : c.equal == L"false" ? L"true" : c.equal;
        EXPECT_EQ(compare(c.left, ttNE, c.right), notEqual)
            << c.left.toPrintableString(1) << " != " << c.right.toPrintableString(1);
    }
}

TEST(PrimitiveOperators, OrderingComparisons)
{
    // NaN fails each ordering test but passes ttNE. Two strings compare by character, so "10" <
    // "9" holds because '1' < '9'; with the number 9 on the right, the comparison is numeric and
    // 10 < 9 fails. Null orders below "a".
    struct Case {
        VqsValue left;
        VqsOperToken token;
        VqsValue right;
        bool expected;
    } cases[] = {
        {VqsValue(nanValue), ttLT, VqsValue(1), false}, {VqsValue(nanValue), ttGE, VqsValue(1), false},
        {VqsValue(nanValue), ttNE, VqsValue(nanValue), true}, {VqsValue(1), ttLT, VqsValue(2), true},
        {VqsValue(2), ttLE, VqsValue(L"2"), true},        {VqsValue(L"10"), ttLT, VqsValue(L"9"), true},
        {VqsValue(L"10"), ttLT, VqsValue(9), false},      {VqsValue(L"b"), ttGT, VqsValue(L"abc"), true},
        {VqsValue(L"ab"), ttLT, VqsValue(L"abc"), true},  {VqsValue(L"a"), ttGE, VqsValue(), true},
        {VqsValue(L"a"), ttLE, VqsValue(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyOperator(c.left, c.token, c.right).toBool(), c.expected)
            << c.left.toPrintableString(1) << " " << c.token << " " << c.right.toPrintableString(1);
}

TEST(PrimitiveOperators, Arithmetic)
{
    EXPECT_EQ(applyOperator(VqsValue(1), ttPLUS, VqsValue(true)).toNumber(), 2);
    // Null does not count as 0 in a sum: the result is NaN, whereas true in the line before counts
    // as 1.
    EXPECT_TRUE(std::isnan(applyOperator(VqsValue(1), ttPLUS, VqsValue()).toNumber()));
    // A string on the right turns plus into concatenation, and the result changes class to string.
    // Times and minus convert the string instead: 6 * "2" is 12 and 6 - "2" is 4.
    const VqsValue concatenated = applyOperator(VqsValue(1), ttPLUS, VqsValue(L"2"));
    EXPECT_EQ(concatenated.getClass(), &vqsStringClass);
    EXPECT_EQ(concatenated.toString(nullptr), L"12");
    EXPECT_EQ(applyOperator(VqsValue(6), ttMUL, VqsValue(L"2")).toNumber(), 12);
    EXPECT_EQ(applyOperator(VqsValue(6), ttMINUS, VqsValue(L"2")).toNumber(), 4);
    EXPECT_EQ(applyOperator(VqsValue(0), ttDIV, VqsValue(5)).toNumber(), 0);
    // A NaN divisor is not taken for zero, so it gives NaN and raises no error.
    EXPECT_TRUE(std::isnan(applyOperator(VqsValue(1), ttDIV, VqsValue(nanValue)).toNumber()));
    // Both signs of zero must be caught, and so must false below, which converts to 0.
    for (double zero : {0.0, -0.0})
        EXPECT_EQ(scriptErrorOf([&] { applyOperator(VqsValue(1), ttDIV, VqsValue(zero)); }),
                  L"Error: division by zero detected");
    EXPECT_EQ(scriptErrorOf([] { applyOperator(VqsValue(1), ttDIV, VqsValue(false)); }),
              L"Error: division by zero detected");
    // This exception comes from applyOperator itself, when the left class has no such operator:
    // booleans lack plus and null lacks less-than.
    EXPECT_THROW(applyOperator(VqsValue(true), ttPLUS, VqsValue(1)), std::logic_error);
    EXPECT_THROW(applyOperator(VqsValue(), ttLT, VqsValue(1)), std::logic_error);
}

TEST(PrimitiveMethods, NumberToStringWithRadix)
{
    // A null radix means decimal. With other radixes a negative number prints as its 32-bit two's
    // complement: -255 becomes 4294967296 - 255 = 4294967041, which is ffffff01. Radixes 2 and 36
    // work, 1 and 37 are refused. Fractions, NaN and 4294967296, which needs 33 bits, are refused
    // outside decimal; -0.5 is not cut to 0 first.
    struct Case {
        double number;
        VqsValue radix;
        std::wstring expected;
    } cases[] = {
        {255, VqsValue(16), L"ff"},
        {255, VqsValue(), L"255"},
        {-255, VqsValue(16), L"ffffff01"},
        {-1, VqsValue(16), L"ffffffff"},
        {-5, VqsValue(10), L"-5"},
        {-5, VqsValue(2), L"11111111111111111111111111111011"},
        {2147483647, VqsValue(2), std::wstring(31, L'1')},
        {35, VqsValue(36), L"z"},
        {2.5, VqsValue(), L"2.5"},
        {-2.5, VqsValue(10), L"-2.5"},
        {-0.0, VqsValue(), L"0"},
        {1e21, VqsValue(), L"1e+21"},
        {255, VqsValue(37), L"RangeError: Invalid radix"},
        {255, VqsValue(1), L"RangeError: Invalid radix"},
        {1.5, VqsValue(16), L"RangeError: Invalid radix for floating point number"},
        {-0.5, VqsValue(2), L"RangeError: Invalid radix for floating point number"},
        {4294967296.0, VqsValue(2), L"RangeError: Invalid radix for floating point number"},
        {nanValue, VqsValue(16), L"RangeError: Invalid radix for floating point number"},
        {nanValue, VqsValue(), L"NaN"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a case which raises an error cannot show the text of
        // the case before it.
        std::wstring text;
        const std::wstring error = scriptErrorOf(
            [&] { text = VqsValue(c.number).callMethod(nullptr, L"toString", {c.radix}).toString(nullptr); });
        EXPECT_EQ(error.empty() ? text : error, c.expected) << c.number;
    }
}

TEST(PrimitiveMethods, FixedAndExponentialNotation)
{
    // Shared by both methods: 21 and -1 fall outside the accepted 0 to 20 digits.
    const std::wstring rangeError =
        L"RangeError: Range error. Parameter fractionDigit must be nonnegative integer less or equal 20";
    // 1.005 is stored slightly below its decimal value, hence 1.00, and the exact tie 2.5 rounds
    // to the even 2. Without digits, toExponential prints just the digits needed and a bare
    // exponent, 1.5e+2 for 150; with 2 digits the exponent is padded, 1.50e+02. Infinity is
    // spelled inf by toFixed but Infinity by toExponential.
    struct Case {
        const wchar_t* method;
        double number;
        VqsValue digits;
        std::wstring expected;
    } cases[] = {
        {L"toFixed", 1.005, VqsValue(2), L"1.00"},
        {L"toFixed", 2.5, VqsValue(), L"2"},
        {L"toFixed", 3.14159, VqsValue(3), L"3.142"},
        {L"toFixed", 1e21, VqsValue(1), L"1000000000000000000000.0"},
        {L"toFixed", nanValue, VqsValue(2), L"NaN"},
        {L"toFixed", inf, VqsValue(1), L"inf"},
        {L"toFixed", -inf, VqsValue(1), L"-inf"},
        {L"toFixed", 5, VqsValue(21), rangeError},
        {L"toFixed", 5, VqsValue(-1), rangeError},
        {L"toExponential", 0, VqsValue(), L"0e+0"},
        {L"toExponential", -0.0, VqsValue(), L"-0e+0"},
        {L"toExponential", 150, VqsValue(), L"1.5e+2"},
        {L"toExponential", 1, VqsValue(), L"1e+0"},
        {L"toExponential", 150, VqsValue(2), L"1.50e+02"},
        {L"toExponential", 123456, VqsValue(2), L"1.23e+05"},
        {L"toExponential", 1.5e-7, VqsValue(), L"1.5e-7"},
        {L"toExponential", inf, VqsValue(3), L"Infinity"},
        {L"toExponential", -inf, VqsValue(), L"-Infinity"},
        {L"toExponential", nanValue, VqsValue(), L"NaN"},
        {L"toExponential", 1, VqsValue(21), rangeError},
    };
    for (const Case& c : cases) {
        std::wstring text;
        const std::wstring error = scriptErrorOf(
            [&] { text = VqsValue(c.number).callMethod(nullptr, c.method, {c.digits}).toString(nullptr); });
        EXPECT_EQ(error.empty() ? text : error, c.expected) << c.method << " " << c.number;
    }
}

TEST(PrimitiveMethods, ConstructorsAndBooleanText)
{
    EXPECT_EQ(VqsFloatClass::constructorFuncImp().toNumber(), 0);
    // The constructor is callable as a method on an existing value; the receiver's 0 plays no part
    // and the argument "12" gives the number.
    EXPECT_EQ(VqsValue(0).callMethod(nullptr, L"Number", {VqsValue(L"12")}).toNumber(), 12);
    EXPECT_EQ(VqsValue(false).callMethod(nullptr, L"Boolean", {VqsValue(3)}).getType(), vtBool);
    // Booleans ignore the argument, where a number would take it as a radix; the signatures below
    // show the same difference.
    EXPECT_EQ(VqsValue(false).callMethod(nullptr, L"toString", {VqsValue(3)}).toString(nullptr), L"false");
    std::wstring signature, description;
    ASSERT_TRUE(VqsValue(1).getMethodSignature(nullptr, L"toString", signature, description));
    EXPECT_EQ(signature, L"toString(argument)");
    ASSERT_TRUE(VqsValue(true).getMethodSignature(nullptr, L"toString", signature, description));
    EXPECT_EQ(signature, L"toString()");
    // Null offers no toString at all, so the lookup reports failure and leaves no signature to
    // check.
    EXPECT_FALSE(VqsValue().getMethodSignature(nullptr, L"toString", signature, description));
}
