/*
 * Walks a private copy of a text from left to right, with pos as the one cursor that the scanning
 * methods share and move. nextToken cuts the copy into pieces, while skipChars, skipToken and
 * getInteger consume characters without changing them. The text is used up once pos reaches len,
 * and setNewString starts again with a fresh copy.
 */
#include "omrellib/_strtoken.h"

#include <cstdint>
#include <cwchar>

namespace Omrel {

namespace {
wchar_t asciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
} // namespace

StrToken::StrToken(const wchar_t* text) { setNewString(text); }

void StrToken::setNewString(const wchar_t* text)
{
    if (!text)
        text = L"";
    len = static_cast<int>(std::wcslen(text));
    copy = std::make_unique<wchar_t[]>(len + 1);
    // The count takes in the closing null, which the last token relies on for its end.
    std::wmemcpy(copy.get(), text, len + 1);
    pos = 0;
}

bool StrToken::findChar(wchar_t c, const wchar_t* set)
{
    for (; set && *set; ++set)
        if (*set == c)
            return true;
    return false;
}

const wchar_t* StrToken::nextToken(const wchar_t* delimiters)
{
    if (pos >= len)
        return L"";
    const int start = pos;
    for (int i = pos; i < len; ++i) {
        if (findChar(copy[i], delimiters)) {
            // The null ends the token in place, so the returned pointer leads into the copy and is
            // valid only until setNewString replaces it.
            copy[i] = 0;
            pos = i + 1;
            return copy.get() + start;
        }
    }
    pos = len + 1;
    return copy.get() + start;
}

void StrToken::skipChars(const wchar_t* set)
{
    while (pos < len && findChar(copy[pos], set))
        ++pos;
}

bool StrToken::skipToken(const wchar_t* token, const wchar_t* skipSet, bool caseSensitive)
{
    skipChars(skipSet);
    const int tokenLen = static_cast<int>(std::wcslen(token));
    if (tokenLen == 0)
        return caseSensitive;
    if (pos > len || len - pos < tokenLen)
        return false;
    for (int i = 0; i < tokenLen; ++i) {
        wchar_t a = copy[pos + i];
        wchar_t b = token[i];
        if (caseSensitive ? a != b : asciiLower(a) != asciiLower(b))
            return false;
    }
    pos += tokenLen;
    return true;
}

bool StrToken::getInteger(int& value, bool noDelimiterCheck, const wchar_t* skipSet)
{
    const int saved = pos;
    auto fail = [&] {
        pos = saved;
        return false;
    };
    if (pos >= len)
        return fail();
    skipChars(skipSet);
    if (pos >= len)
        return fail();
    bool negative = false;
    if (copy[pos] == L'-') {
        negative = true;
        if (++pos >= len)
            return fail();
    }
    long long number = 0;
    const int firstDigit = pos;
    while (pos < len && copy[pos] >= L'0' && copy[pos] <= L'9') {
        // Keep accumulating in range; an overlong number wraps as the 32-bit conversion would.
        number = (number * 10 + (copy[pos] - L'0')) & 0xFFFFFFFFLL;
        ++pos;
    }
    if (pos == firstDigit)
        return fail();
    // Unless the check is waived, a character of skipSet must follow the digits, and the end of
    // the text does not count as one. With ":" as the set, "12:30" gives 12 and leaves pos on the
    // colon; the next call skips it and reads 30, but succeeds only with noDelimiterCheck.
    if (!noDelimiterCheck && (pos >= len || !findChar(copy[pos], skipSet)))
        return fail();
    const auto magnitude = static_cast<uint32_t>(number);
    // Negation is done unsigned, so "-2147483648" can be read without signed overflow.
    value = static_cast<int>(negative ? 0u - magnitude : magnitude);
    return true;
}

} // namespace Omrel
