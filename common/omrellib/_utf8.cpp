/*
 * Converts between UTF-8, Latin-1 and wide text one code point at a time. On the way out,
 * encodable is the single place that replaces what UTF-8 cannot hold, so toUtf8, encodableText and
 * utf8Length agree on each character. On the way in, decodeSequence judges one sequence, and its
 * callers decide what to do with a malformed one. The functions keep no state between calls.
 */
#include "omrellib/_utf8.h"

namespace Omrel {

namespace {

constexpr char32_t replacementChar = 0xFFFD;

char32_t encodable(char32_t c)
{
    return isScalarValue(c) ? c : replacementChar;
}

void appendUtf8(std::string& out, char32_t c)
{
    c = encodable(c);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Four bits go into the lead byte and six into each continuation byte: U+20AC becomes E2
        // 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Utf8Sequence {
    char32_t character;
    size_t length; // 0: malformed
};

// The character that the well-formed sequence at the start of text stands for.
Utf8Sequence decodeSequence(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    size_t extra;
    char32_t c;
    // The smallest code point that needs this many bytes. Without the check against it, overlong
    // forms would pass, such as C0 80 for U+0000.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1; c = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; c = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; c = lead & 0x07; minimum = 0x10000;
    } else {
        // Bytes 80 to BF only continue a sequence, and F8 to FF never occur in UTF-8.
        return {0, 0};
    }
    // The lead byte promises more bytes than the text has left; this must be known before the loop
    // reads them.
    if (extra >= text.size())
        return {0, 0};
    for (size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || !isScalarValue(c))
        return {0, 0};
    return {c, extra + 1};
}

} // namespace

bool isScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::string toUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring encodableText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out += static_cast<wchar_t>(encodable(static_cast<char32_t>(c)));
    return out;
}

size_t utf8Length(std::wstring_view text)
{
    size_t length = 0;
    for (wchar_t w : text) {
        const char32_t c = encodable(static_cast<char32_t>(w));
        // These bounds must match the branches of appendUtf8, or the length will differ from what
        // toUtf8 writes.
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return length;
}

std::wstring fromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = decodeSequence(text.substr(i));
        out += static_cast<wchar_t>(sequence.length > 0 ? sequence.character : replacementChar);
        // After a malformed byte, reading resumes at the very next one, so a good character behind
        // it is kept: E2 82 41 gives U+FFFD twice and then "A".
        i += sequence.length > 0 ? sequence.length : 1;
    }
    return out;
}

size_t utf8SequenceLength(std::string_view text)
{
    return decodeSequence(text).length;
}

std::wstring fromLatin1(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    // Going through unsigned char keeps bytes from 80 up positive where char is signed.
    for (char c : text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

} // namespace Omrel
