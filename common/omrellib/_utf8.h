#pragma once
// UTF-8 <-> wide text. Wide characters are UTF-32 code points here.

#include <string>
#include <string_view>

namespace Omrel {

// Whether UTF-8 can hold the code point: at most U+10FFFF and not half of a surrogate pair.
bool isScalarValue(char32_t c);

// Lone surrogates and values above U+10FFFF become U+FFFD.
std::string toUtf8(std::wstring_view text);

// The text as toUtf8 writes it, still wide: for whatever hands it on as UTF-8 by other means.
std::wstring encodableText(std::wstring_view text);

// The size of toUtf8(text), without building it.
size_t utf8Length(std::wstring_view text);

// Malformed sequences become U+FFFD, one per offending byte.
std::wstring fromUtf8(std::string_view text);

// The length in bytes of the well-formed UTF-8 sequence that text begins with, 0 when it is malformed.
// text is not empty.
size_t utf8SequenceLength(std::string_view text);

// Each byte becomes the character with the same code (ISO 8859-1).
std::wstring fromLatin1(std::string_view text);

} // namespace Omrel
