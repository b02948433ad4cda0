/*
 * Gives Number, Boolean and null their script methods and operators. The class constructors
 * register the operator functions, and those write their result over the left operand, so both
 * operands have to be read before the assignment. Number comparisons convert both sides to double
 * and end in compareNumbers, which settles NaN; Boolean equality goes through abstractEqualityCmp,
 * which reduces mixed kinds to numbers first. Kinds are told apart by the address of the class
 * object, so the three globals below also serve as type tags.
 */
#include "vqs/vqsprimitive.h"

#include "omrellib/_assert.h"
#include "omrellib/_misc.h"
#include "vqs/vqserror.h"
#include "vqs/vqsnumbertext.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsstring.h"

#include <cmath>

namespace Omrel::VQS {

VqsEmptyClass vqsEmptyClass;
VqsBoolClass vqsBoolClass;
VqsFloatClass vqsFloatClass;

namespace {

// Strings count as objects here, which is why abstractEqualityCmp has to deal with them before its
// test for other objects.
bool isString(const VqsValue& value)
{
    return value.isObject() && value.getClass() == &vqsStringClass;
}

// Accepts 0 to 20 inclusive; 21 or -1 raises a RangeError in the script.
int checkedFractionDigits(const VqsValue& fractionDigits)
{
    const int digits = fractionDigits.toInt32();
    if (digits < 0 || digits > 20)
        throwVqsRangeError(L"Range error. Parameter fractionDigit must be nonnegative integer less or equal 20");
    return digits;
}

bool compareNumbers(double l, double r, VqsOperToken token)
{
    // NaN is unequal to everything, itself included: != gives true and the other five operators
    // give false.
    if (std::isnan(l) || std::isnan(r))
        return token == ttNE;
    switch (token) {
    case ttEQ: return l == r;
    case ttNE: return l != r;
    case ttLT: return l < r;
    case ttLE: return l <= r;
    case ttGT: return l > r;
    case ttGE: return l >= r;
    }
    DBG_ASSERT(0);
    return false;
}

} // namespace

// --- Number ---

VqsFloatClass::VqsFloatClass() : VqsClassRTI(L"Number")
{
    description = L"Number represents the double-precision 64-bit format IEEE 754 values.";
    constructorFunc = constructorFuncImp;
    for (VqsOperToken token : {ttPLUS, ttMINUS, ttMUL, ttDIV})
        registerBinaryOper(token, doubleBinArithmOper);
    for (VqsOperToken token : {ttLT, ttLE, ttGT, ttGE, ttEQ, ttNE})
        registerBinaryOper(token, doubleOperCmp);
    registerClassMethod(L"toString", &VqsFloatClass::toString, 1,
                        L"Converts the number to text. An optional radix may be given for integers, 10 when it is "
                        L"left out; numbers with a fraction and numbers outside the 32-bit integer range allow "
                        L"radix 10 only.",
                        L"");
    registerClassMethod(L"toFixed", &VqsFloatClass::toFixed, 1,
                        L"Returns the number in fixed-point notation with fractionDigits digits after the point, "
                        L"0 when fractionDigits is left out.",
                        L"toFixed(fractionDigits)");
    registerClassMethod(L"toExponential", &VqsFloatClass::toExponential, 1,
                        L"Returns the number in exponential notation with one digit before the point and "
                        L"fractionDigits digits after it; without fractionDigits as many digits as the number needs.",
                        L"toExponential(fractionDigits)");
    registerClassMethod(L"Number", &VqsFloatClass::Number, 1, L"Create new Number value", L"new Number([value])");
}

VqsValue VqsFloatClass::constructorFuncImp()
{
    return VqsValue(0.0);
}

VqsValue VqsFloatClass::Number(VqsParserBase*, const VqsValue*, VqsValue value)
{
    return VqsValue(value.toNumber());
}

VqsValue VqsFloatClass::toString(VqsParserBase*, const VqsValue* self, VqsValue radixArg)
{
    const int radix = radixArg.isEmpty() ? 10 : radixArg.toInt32();
    const double number = self->toNumber();
    const int integer = doubleToInt32(number);
    // The round trip through a 32-bit integer picks the path. 2.5 becomes 2 and 3000000000 does
    // not fit, so both differ and are printed as doubles; NaN differs from any integer and goes
    // the same way. 255 survives and may use another radix.
    if (static_cast<double>(integer) != number) {
        if (radix != 10)
            throwVqsRangeError(L"Invalid radix for floating point number");
        return VqsValue(numberToText(number));
    }
    // Reached by integers alone; a fraction with a radix other than 10 has already thrown above.
    if (radix < 2 || radix > 36)
        throwVqsRangeError(L"Invalid radix");
    return VqsValue(intToString(integer, radix));
}

VqsValue VqsFloatClass::toFixed(VqsParserBase*, const VqsValue* self, VqsValue fractionDigits)
{
    // The argument is checked before the number is looked at, so a bad digit count throws even for
    // NaN.
    const int digits = checkedFractionDigits(fractionDigits);
    const double number = self->toNumber();
    if (std::isnan(number))
        return VqsValue(L"NaN");
    return VqsValue(printfFixed(number, digits));
}

VqsValue VqsFloatClass::toExponential(VqsParserBase*, const VqsValue* self, VqsValue fractionDigits)
{
    const int digits = checkedFractionDigits(fractionDigits);
    const double number = self->toNumber();
    if (std::isnan(number))
        return VqsValue(L"NaN");
    if (std::isinf(number))
        return VqsValue(number > 0 ? L"Infinity" : L"-Infinity");
    // The argument itself is tested, not digits, because a given 0 and an omitted argument must
    // differ: 0 asks for no fraction, omission for as many digits as needed.
    if (!fractionDigits.isEmpty())
        return VqsValue(printfExponential(number, digits));
    // One digit before the point and 14 after give 15 significant digits, which a double holds
    // reliably; the surplus zeros are then removed.
    return VqsValue(removeZerosFromFloatNumber(printfExponential(number, 14)));
}

// --- Boolean ---

VqsBoolClass::VqsBoolClass() : VqsClassRTI(L"Boolean")
{
    description = L"Boolean is a logical entity that has exactly two values, true and false.";
    constructorFunc = constructorFuncImp;
    // Both tokens share intOperCmp, which computes equality once and negates it for !=.
    registerBinaryOper(ttEQ, intOperCmp);
    registerBinaryOper(ttNE, intOperCmp);
    registerClassMethod(L"Boolean", &VqsBoolClass::Boolean, 1, L"Create new Boolean value", L"new Boolean([value])");
    registerClassMethod(L"toString", &VqsBoolClass::toString, 0,
                        L"Returns the text \"true\" for true and \"false\" otherwise.", L"");
}

VqsValue VqsBoolClass::constructorFuncImp()
{
    return VqsValue(false);
}

VqsValue VqsBoolClass::Boolean(VqsParserBase*, const VqsValue*, VqsValue value)
{
    return VqsValue(value.toBool());
}

VqsValue VqsBoolClass::toString(VqsParserBase*, const VqsValue* self)
{
    return VqsValue(self->toBool() ? L"true" : L"false");
}

// --- null ---

VqsEmptyClass::VqsEmptyClass() : VqsClassRTI(L"null")
{
    setName(L"null", L"object");
    registerBinaryOper(ttEQ, emptyOperCmp);
    registerBinaryOper(ttNE, emptyOperCmp);
}

// --- operator functions ---

void doubleBinArithmOper(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right,
                         VqsOperToken token)
{
    // Plus with a string on the right joins text: 1 + "2" is handed to the string operator. The
    // other operators convert the string to a number instead.
    if (token == ttPLUS && isString(right)) {
        cstrBinOper(observer, left, right, token);
        return;
    }
    const double l = static_cast<double>(left);
    const double r = right.toNumber();
    switch (token) {
    case ttPLUS: left = VqsValue(l + r); return;
    case ttMINUS: left = VqsValue(l - r); return;
    case ttMUL: left = VqsValue(l * r); return;
    case ttDIV:
        // The test also catches -0.0, and it covers 0 / 0, so division by zero raises a script
        // error where plain double arithmetic would give infinity or NaN.
        if (r == 0)
            throwVqsError(L"division by zero detected");
        left = VqsValue(l / r);
        return;
    }
    // The constructor registers this function for the four tokens above, so another token means a
    // wrong registration.
    DBG_ASSERT(0);
}

void doubleOperCmp(VqsRuntimeErrorObserver*, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    // Both conversions finish before left is overwritten, since the arguments are evaluated first.
    left = VqsValue(compareNumbers(left.toNumber(), right.toNumber(), token));
}

void emptyOperCmp(VqsRuntimeErrorObserver*, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    // The left operand is null, as its class chose this function, so the right one alone decides.
    const bool equal = right.isEmpty();
    left = VqsValue(token == ttEQ ? equal : !equal);
}

void intOperCmp(VqsRuntimeErrorObserver* observer, VqsValue& left, const VqsValue& right, VqsOperToken token)
{
    const bool equal = abstractEqualityCmp(observer, left, right);
    left = VqsValue(token == ttEQ ? equal : !equal);
}

// Values of one class are compared directly; otherwise a Boolean is turned into a number and the
// comparison starts again. For true == "1", true becomes 1, then the Number and String pair
// compares 1 with 1 and holds. The recursion goes one level deep, because two Booleans were
// already handled as the same class.
bool abstractEqualityCmp(VqsRuntimeErrorObserver* observer, const VqsValue& left, const VqsValue& right)
{
    const VqsClassRTI* lc = left.getClass();
    const VqsClassRTI* rc = right.getClass();
    if (lc == rc) {
        if (lc == &vqsEmptyClass)
            return true;
        if (lc == &vqsFloatClass)
            return compareNumbers(left.toNumber(), right.toNumber(), ttEQ);
        if (lc == &vqsBoolClass)
            return left.toBool() == right.toBool();
        if (lc == &vqsStringClass)
            return left.toString(observerParser(observer)) == right.toString(observerParser(observer));
        // Other objects of one class are equal when they are the same instance; their contents are
        // not compared.
        return left.getImp() == right.getImp();
    }
    if (lc == &vqsBoolClass)
        return abstractEqualityCmp(observer, VqsValue(left.toNumber()), right);
    if (rc == &vqsBoolClass)
        return abstractEqualityCmp(observer, left, VqsValue(right.toNumber()));
    const bool lNumOrStr = lc == &vqsFloatClass || lc == &vqsStringClass;
    const bool rNumOrStr = rc == &vqsFloatClass || rc == &vqsStringClass;
    if (lNumOrStr && rNumOrStr)
        return compareNumbers(left.toNumber(), right.toNumber(), ttEQ);
    // Number and String pairs must have returned above, or a string would be refused here as an
    // object.
    if ((lNumOrStr && right.isObject()) || (rNumOrStr && left.isObject()))
        throwVqsTypeError(L"Comparision to objects not implemented");
    // What is left, such as two objects of different classes, is simply unequal.
    return false;
}

} // namespace Omrel::VQS
