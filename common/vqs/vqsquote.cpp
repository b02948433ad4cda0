/*
 * Turns text into pieces of script source: both literal builders rely on quoteStr for escaping,
 * and inside a script-text scope they keep to the lexer's length limit, a string by being split
 * and a name by being refused.
 */
#include "vqs/vqsquote.h"

#include "vqs/vqserrorbase.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsscripttext.h"

#include <cwctype>

namespace Omrel::VQS {

namespace {

std::wstring quoted(const std::wstring& text)
{
    return L"\"" + quoteStr(text) + L"\"";
}

} // namespace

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

std::wstring stringLiteral(const std::wstring& text)
{
    const size_t piece = VqsLexer::maxStringLength;
    if (!VqsScriptTextScope::current() || text.size() <= piece)
        return quoted(text);
    std::wstring sum;
    // The raw text is cut before it is escaped, so no escape sequence is split between two
    // literals. With a limit of 4, ten characters would give pieces of 4, 4 and 2.
    for (size_t start = 0; start < text.size(); start += piece) {
        if (start > 0)
            sum += L"+";
        sum += quoted(text.substr(start, piece));
        vqsScriptTextStep(sum);
    }
    return sum;
}

std::wstring propertyNameLiteral(const std::wstring& name)
{
    // An identifier returns before the length check, so the limit concerns quoted names only.
    if (vqsIsIdentifier(name))
        return name;
    if (VqsScriptTextScope::current() && name.size() > static_cast<size_t>(VqsLexer::maxStringLength))
        throw VqsException(L"A property name of more than " + std::to_wstring(VqsLexer::maxStringLength) +
                           L" characters cannot be written as script text");
    return quoted(name);
}

} // namespace Omrel::VQS
