#pragma once
// Number texts of the script language, independent of the process locale.

#include <string>

namespace Omrel::VQS {

// "%.15g" with the exponent written without leading zeros; NaN, Infinity, -Infinity; -0 stays "-0".
std::wstring numberToText(double value);

// Rewrites the exponent part of a printf number text without leading zeros and drops trailing
// zeros of the mantissa's fraction ("1.50000e+007" -> "1.5e+7"); text without "e" is unchanged.
std::wstring removeZerosFromFloatNumber(const std::wstring& text);

// The printf conversions "%.*f", "%.*e" and "%.*g" in the C locale ("inf", "-inf", "nan" as printf).
std::wstring printfFixed(double value, int digits);
std::wstring printfExponential(double value, int digits);
std::wstring printfGeneral(double value, int digits);

} // namespace Omrel::VQS
