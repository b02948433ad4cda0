/*
 * Reading goes through wxConvAuto and then a repair pass; writing goes straight to wxConvUTF8.
 */
#include "ide/configtextconv.h"

#include "omrellib/_utf8.h"

#include <algorithm>

size_t ConfigTextConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    const size_t length = reader.ToWChar(dst, dstLen, src, srcLen);
    // A null dst asks only for the length, which the one-for-one replacement keeps right.
    if (dst && length != wxCONV_FAILED)
        std::replace_if(
            dst, dst + length, [](wchar_t c) { return !Omrel::isScalarValue(static_cast<char32_t>(c)); }, L'\uFFFD');
    return length;
}

size_t ConfigTextConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
}
