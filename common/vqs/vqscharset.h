#pragma once
// The two charsets through which scripts read and write text in files: "utf-8" and "iso-8859-1",
// named exactly so (case matters).

#include <string>

class wxMBConv;

namespace Omrel::VQS {

// The converter of a charset name; the TypeError "Invalid charset" for any other name.
wxMBConv& getCharsetConv(const std::wstring& charset);

// The text of the bytes, ending before its first 0 character; bytes the charset cannot decode
// raise the Error "Invalid <charset> text".
std::wstring decodeCharsetBytes(const wxMBConv& conv, const std::wstring& charset, const char* bytes, size_t count);

// The bytes of the text up to its first 0 byte, no terminator; a character the charset cannot
// represent raises the Error "Text cannot be written in charset <charset>". UTF-8 writes what it
// cannot carry (half of a surrogate pair) as U+FFFD.
std::string encodeCharsetText(const wxMBConv& conv, const std::wstring& charset, const std::wstring& text);

} // namespace Omrel::VQS
