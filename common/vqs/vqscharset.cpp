/*
 * Converts between the bytes of a file and script text with the wxWidgets converter that
 * getCharsetConv picks for a charset name. Both directions measure first and convert second, and
 * both cut the text at its first 0 character.
 */
#include "vqs/vqscharset.h"

#include "omrellib/_utf8.h"
#include "vqs/vqserror.h"

#include <wx/strconv.h>

namespace Omrel::VQS {

wxMBConv& getCharsetConv(const std::wstring& charset)
{
    // The converters are wxWidgets globals, so the caller must not delete them.
    if (charset == L"utf-8")
        return wxConvUTF8;
    if (charset == L"iso-8859-1")
        return wxConvISO8859_1;
    throwVqsTypeError(L"Invalid charset");
}

std::wstring decodeCharsetBytes(const wxMBConv& conv, const std::wstring& charset, const char* bytes, size_t count)
{
    if (count == 0)
        return {};
    // A null target only measures; the explicit count means the bytes need no terminator.
    const size_t length = conv.ToWChar(nullptr, 0, bytes, count);
    if (length == wxCONV_FAILED)
        throwVqsError(L"Invalid " + charset + L" text");
    std::wstring text(length, L'\0');
    conv.ToWChar(text.data(), length, bytes, count);
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

std::string encodeCharsetText(const wxMBConv& conv, const std::wstring& charset, const std::wstring& text)
{
    // Without a 0 character find gives npos, and substr then takes the whole text.
    const std::wstring plain = text.substr(0, text.find(L'\0'));
    if (plain.empty())
        return {};
    // As every file is written: what UTF-8 cannot carry is U+FFFD.
    if (conv.IsUTF8())
        return toUtf8(plain);
    const size_t length = conv.FromWChar(nullptr, 0, plain.data(), plain.size());
    if (length == wxCONV_FAILED)
        throwVqsError(L"Text cannot be written in charset " + charset);
    std::string bytes(length, '\0');
    conv.FromWChar(bytes.data(), length, plain.data(), plain.size());
    return bytes;
}

} // namespace Omrel::VQS
