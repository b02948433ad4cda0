/*
 * Formats doubles through std::to_chars, which ignores the process locale, and tidies exponents.
 * numberToText answers NaN and the infinities itself and passes 15 significant digits on to
 * removeZerosFromFloatNumber. That function changes only texts with an exponent and throws a type
 * error when the exponent is malformed.
 */
#include "vqs/vqsnumbertext.h"

#include "vqs/vqserror.h"

#include <charconv>
#include <cmath>
#include <cwchar>

namespace Omrel::VQS {

namespace {

std::wstring convert(double value, std::chars_format format, int digits)
{
    // Enough for 20 fraction digits of the largest double in fixed notation.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, digits);
    return std::wstring(buffer, result.ptr);
}

} // namespace

std::wstring printfFixed(double value, int digits)
{
    return convert(value, std::chars_format::fixed, digits);
}

std::wstring printfExponential(double value, int digits)
{
    return convert(value, std::chars_format::scientific, digits);
}

std::wstring printfGeneral(double value, int digits)
{
    return convert(value, std::chars_format::general, digits);
}

std::wstring numberToText(double value)
{
    if (std::isnan(value))
        return L"NaN";
    if (std::isinf(value))
        return value > 0 ? L"Infinity" : L"-Infinity";
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 gives 0.3. 1e-7 arrives as 1e-07 and
    // leaves as 1e-7.
    return removeZerosFromFloatNumber(printfGeneral(value, 15));
}

std::wstring removeZerosFromFloatNumber(const std::wstring& text)
{
    const size_t e = text.find(L'e');
    if (e == std::wstring::npos || e == 0)
        return text;
    std::wstring mantissa = text.substr(0, e);
    if (mantissa[0] == L'.')
        throwVqsTypeError(L"Invalid float number " + text);
    // Only a fraction loses zeros, and the point stops the loop: 1.000 becomes 1, while 100 stays
    // 100.
    if (mantissa.find(L'.') != std::wstring::npos) {
        while (mantissa.back() == L'0')
            mantissa.pop_back();
        if (mantissa.back() == L'.')
            mantissa.pop_back();
    }
    size_t digitsFrom = e + 1;
    // A missing sign is written as plus: 1e5 becomes 1e+5.
    wchar_t sign = L'+';
    if (digitsFrom < text.size() && (text[digitsFrom] == L'+' || text[digitsFrom] == L'-'))
        sign = text[digitsFrom++];
    const std::wstring digits = text.substr(digitsFrom);
    wchar_t* end = nullptr;
    errno = 0;
    const long exponent = digits.empty() ? -1 : std::wcstol(digits.c_str(), &end, 10);
    // The empty test must come first, as end is still null then. wcstol would accept a space or a
    // second sign, hence the digit test.
    if (digits.empty() || *end != L'\0' || errno != 0 || exponent < 0 || !std::iswdigit(digits[0]))
        throwVqsTypeError(L"Invalid float number " + text);
    return mantissa + L'e' + sign + std::to_wstring(exponent);
}

} // namespace Omrel::VQS
