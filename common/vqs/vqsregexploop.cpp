#include "vqs/vqsregexploop.h"

#include <cwctype>

namespace Omrel::VQS {

namespace {

// The position of the "]" that closes the bracket expression opening at `open`; the end of the
// pattern when none does. A "]" first in the expression, or in "[:...:]", "[.x.]" or "[=x=]", is
// no end, and a backslash escapes the character after it.
size_t bracketEnd(const std::wstring& p, size_t open)
{
    size_t i = open + 1;
    if (i < p.size() && p[i] == L'^')
        ++i;
    if (i < p.size() && p[i] == L']')
        ++i;
    for (; i < p.size(); ++i) {
        if (p[i] == L'\\') {
            ++i;
        } else if (p[i] == L'[' && i + 1 < p.size() && (p[i + 1] == L':' || p[i + 1] == L'.' || p[i + 1] == L'=')) {
            const wchar_t closing[] = {p[i + 1], L']', L'\0'};
            const size_t end = p.find(closing, i + 2);
            if (end == std::wstring::npos)
                return p.size();
            i = end + 1;
        } else if (p[i] == L']') {
            return i;
        }
    }
    return p.size();
}

// Whether the quantifier at `at` allows zero repetitions: "*", "?" or a bound whose least count
// is 0 or left out. In the expanded syntax blanks and comments may stand before it.
bool allowsZero(const std::wstring& p, size_t at, bool expanded)
{
    while (expanded && at < p.size()) {
        if (std::iswspace(p[at])) {
            ++at;
        } else if (p[at] == L'#') {
            const size_t lineEnd = p.find(L'\n', at);
            at = lineEnd == std::wstring::npos ? p.size() : lineEnd + 1;
        } else {
            break;
        }
    }
    if (at >= p.size())
        return false;
    if (p[at] == L'*' || p[at] == L'?')
        return true;
    if (p[at] != L'{')
        return false;
    size_t i = at + 1;
    while (i < p.size() && p[i] == L'0')
        ++i;
    return i < p.size() && !std::iswdigit(p[i]);
}

} // namespace

bool vqsRegExpMayLoop(const std::wstring& pattern)
{
    std::wstring p = pattern;
    if (p.rfind(L"***=", 0) == 0)
        return false;
    if (p.rfind(L"***:", 0) == 0)
        p.erase(0, 4);
    // Embedded options stand at the start: q makes the rest literal, x allows blanks and comments.
    bool expanded = false;
    if (p.rfind(L"(?", 0) == 0) {
        const size_t close = p.find(L')');
        const std::wstring options = p.substr(2, close == std::wstring::npos ? 0 : close - 2);
        if (options.find(L'q') != std::wstring::npos)
            return false;
        expanded = options.find(L'x') != std::wstring::npos;
    }
    bool backReference = false;
    bool skippableGroup = false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == L'\\') {
            backReference = backReference || (i + 1 < p.size() && p[i + 1] >= L'1' && p[i + 1] <= L'9');
            ++i;
        } else if (p[i] == L'[') {
            i = bracketEnd(p, i);
        } else if (p[i] == L')') {
            skippableGroup = skippableGroup || allowsZero(p, i + 1, expanded);
        }
    }
    return backReference && skippableGroup;
}

} // namespace Omrel::VQS
