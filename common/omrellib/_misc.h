#pragma once
// Small text and number helpers shared by the whole system.

#include <string>

namespace Omrel {

// Digits in radix 2..36, lower-case letters. Radix 10 writes negatives with "-"; other radixes
// write the 32-bit pattern. A bad radix throws the bare text "radix must be in 2 .. 36".
std::wstring intToString(int value, int radix);

// The decimal integer at the start of the text (leading blanks skipped), else 0.
int str2int(const std::wstring& text);

bool isUuid(const std::wstring& text);
std::wstring createUuid();

// First case-insensitive (ASCII) occurrence of pattern in text; null for an empty text or pattern.
wchar_t* stristr(wchar_t* text, const wchar_t* pattern);

} // namespace Omrel
