// The Global functions that read numbers from text and classify numbers.

#include "vqs/vqsglobal.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace Omrel::VQS {

namespace {

// The C conversions skip white space themselves, but parseInt must find a 0x prefix at position 0.
// Text of spaces alone becomes empty.
std::wstring withoutLeadingSpace(const std::wstring& text)
{
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(text[start]))
        ++start;
    return text.substr(start);
}

} // namespace

VqsValue VqsGlobalImp::parseInt(VqsParserBase* parser, const VqsValue& text, const VqsValue& radix)
{
    std::wstring digits = withoutLeadingSpace(text.toString(parser));
    int base = 10;
    if (!radix.isEmpty()) {
        base = radix.toInt32();
        // Zero must not reach wcstol, which would then guess the base from the text and read "010"
        // as 8, not 10.
        if (base == 0)
            base = 10;
        else if (base < 2 || base > 36)
            return VqsValue(VqsValue::_NAN_);
    }
    // Only the lower-case prefix forces hexadecimal, whatever radix was asked for.
    if (digits.size() >= 2 && digits.compare(0, 2, L"0x") == 0) {
        // With the prefix gone, a bare "0x" leaves no digits and gives NaN; wcstol would have read
        // its 0.
        digits.erase(0, 2);
        base = 16;
    }
    wchar_t* end = nullptr;
    const long value = std::wcstol(digits.c_str(), &end, base);
    // Nothing was converted. Trailing text is no failure: "12px" gives 12.
    if (end == digits.c_str())
        return VqsValue(VqsValue::_NAN_);
    const long low = std::numeric_limits<int32_t>::min();
    const long high = std::numeric_limits<int32_t>::max();
    // Clamped to the 32-bit range: "3000000000" gives 2147483647.
    return VqsValue(static_cast<double>(value < low ? low : value > high ? high : value));
}

VqsValue VqsGlobalImp::parseFloat(VqsParserBase* parser, const VqsValue& text)
{
    const std::wstring digits = withoutLeadingSpace(text.toString(parser));
    wchar_t* end = nullptr;
    // Stops at the first character that does not fit, so "1e3x" gives 1000.
    const double value = std::wcstod(digits.c_str(), &end);
    if (end == digits.c_str())
        return VqsValue(VqsValue::_NAN_);
    return VqsValue(value);
}

// Numbers, not booleans: a printed result reads 1 or 0.
VqsValue VqsGlobalImp::isNaN(VqsParserBase*, const VqsValue& value)
{
    return VqsValue(std::isnan(value.toNumber()) ? 1 : 0);
}

VqsValue VqsGlobalImp::isFinite(VqsParserBase*, const VqsValue& value)
{
    // NaN gives 0 here, just as the infinities do.
    return VqsValue(std::isfinite(value.toNumber()) ? 1 : 0);
}

} // namespace Omrel::VQS
