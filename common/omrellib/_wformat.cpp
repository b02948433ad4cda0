#include "omrellib/_wformat.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace Omrel {

namespace {

// The C library reads "%s" and "%c" of a wide format as narrow; give them the "l" length.
std::wstring widenConversions(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        bool hasLength = false;
        while (*p && (std::wcschr(L"-+ #0'*.", *p) || std::iswdigit(*p) || std::wcschr(L"hlLqjzt", *p))) {
            if (std::wcschr(L"hlLqjzt", *p))
                hasLength = true;
            out += *p++;
        }
        if (!*p)
            break;
        if ((*p == L's' || *p == L'c') && !hasLength)
            out += L'l';
        out += *p;
    }
    return out;
}

} // namespace

std::wstring vformatWide(const wchar_t* format, va_list args)
{
    if (!format)
        return {};
    const std::wstring fixed = widenConversions(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), fixed.c_str(), copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), n);
        // vswprintf reports a short buffer and a bad conversion alike; stop growing at some point.
        if (buffer.size() >= (size_t(1) << 26))
            return {};
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring formatWide(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = vformatWide(format, args);
    va_end(args);
    return text;
}

} // namespace Omrel
