#pragma once
// Names that a peer may send where script text expects a name: quotes, backslashes, line breaks,
// the parser's own punctuation, comment marks, keywords, numbers, non-ASCII and the empty name.
// Those that would run something if they stood bare call f, which a test can define to notice it.

#include <string>
#include <vector>

inline const std::vector<std::wstring>& hostileNames()
{
    static const std::vector<std::wstring> names = {
        L"", L"a b", L"a\"b", L"a\\b", L"a\nb", L"a\rb", L"a\tb", L"\x7f", L"\u2028", L"x:f(),y", L"a)", L";",
        L"f()", L"f();f", L"}", L"{", L"]", L"a\"+f()+\"", L"*/f();/*", L"//", L"'", L"null", L"default", L"new",
        L"true", L"function", L"var", L"\u00e9t\u00e9", L"\u540d\u524d", L"\U0001F600", L"0", L"12", L"-1",
        L"1.5", L"a.b", L"a..b", L".a", L"a" + std::wstring(64, L'b'), L"a" + std::wstring(63, L'b'), L"ok",
    };
    return names;
}

// A parameterised test's name for one of them: its index and its ASCII letters and digits.
inline std::string hostileNameLabel(size_t index, const std::wstring& name)
{
    std::string label = "n" + std::to_string(index);
    for (const wchar_t c : name)
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
            label += static_cast<char>(c);
    return label.substr(0, 24);
}
