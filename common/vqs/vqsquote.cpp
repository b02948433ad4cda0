#include "vqs/vqsquote.h"

#include <cwctype>

namespace Omrel::VQS {

std::wstring quoteStr(const std::wstring& text)
{
    static const wchar_t hex[] = L"0123456789abcdef";
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        default:
            if ((c >= 0 && c < 32) || c == 127 || std::iswcntrl(static_cast<wint_t>(c))) {
                const unsigned code = static_cast<unsigned>(c);
                out += L"\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hex[(code >> shift) & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace Omrel::VQS
