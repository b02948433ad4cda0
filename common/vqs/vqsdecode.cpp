/*
 * Turns the raw bytes of a script into text in one pass. decodeScriptBytes compares the leading
 * bytes with a table of marks, cuts the mark off and hands the rest to one decoder together with
 * the mark's size, so that error positions count from the first byte of the input. A decoder stops
 * at the first bad sequence and keeps the text decoded before it, so callers test error before
 * they use text.
 */
#include "vqs/vqsdecode.h"

#include "omrellib/_utf8.h"

#include <cstdint>

namespace Omrel::VQS {

namespace {

enum class Encoding { utf8, utf16be, utf16le, utf32be, utf32le };

struct Bom {
    // Built with an explicit length, because the UTF-32 marks contain zero bytes at which a plain
    // C string would end.
    std::string_view mark;
    Encoding encoding;
};

// UTF-32 LE must be tested before UTF-16 LE: its mark begins with FF FE.
constexpr Bom boms[] = {
    {{"\x00\x00\xFE\xFF", 4}, Encoding::utf32be},
    {{"\xFF\xFE\x00\x00", 4}, Encoding::utf32le},
    {{"\xFE\xFF", 2}, Encoding::utf16be},
    {{"\xFF\xFE", 2}, Encoding::utf16le},
    {{"\xEF\xBB\xBF", 3}, Encoding::utf8},
};

std::wstring errorAt(const wchar_t* what, size_t byte)
{
    return std::wstring(L"invalid ") + what + L" at byte " + std::to_wstring(byte);
}

VqsDecodeResult decodeUtf8(std::string_view s, size_t base)
{
    VqsDecodeResult r;
    r.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            r.text.push_back(b0);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // The smallest code point that needs this many bytes: C0 AF has a valid bit pattern but
        // yields 2F, below 80, and is refused.
        uint32_t min;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            // Either a continuation byte (80 to BF) where a sequence should start, or F8 and
            // above, which starts none.
            r.error = errorAt(L"UTF-8", base + i);
            return r;
        }
        // Tested before the loop below, which reads up to s[i + extra].
        if (i + extra >= s.size()) {
            r.error = errorAt(L"UTF-8", base + i);
            return r;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) {
                r.error = errorAt(L"UTF-8", base + i);
                return r;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 82 to 20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogates are as invalid as stray bytes.
        if (cp < min || !isScalarValue(cp)) {
            r.error = errorAt(L"UTF-8", base + i);
            return r;
        }
        r.text.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return r;
}

// Reads one code unit of width bytes, most significant byte first: 41 00 in little-endian order
// gives 0041. The caller makes sure that at + width stays within s.
uint32_t unit(std::string_view s, size_t at, int width, bool bigEndian)
{
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        const auto b = static_cast<unsigned char>(s[at + (bigEndian ? k : width - 1 - k)]);
        v = (v << 8) | b;
    }
    return v;
}

VqsDecodeResult decodeUtf16(std::string_view s, size_t base, bool bigEndian)
{
    VqsDecodeResult r;
    if (s.size() % 2 != 0) {
        r.error = errorAt(L"UTF-16", base + s.size() - 1);
        return r;
    }
    r.text.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        uint32_t u = unit(s, i, 2, bigEndian);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // With no room for a second unit, 0 stands in; it is no low surrogate, so a high
            // surrogate at the end fails the same test.
            const uint32_t low = i + 3 < s.size() ? unit(s, i + 2, 2, bigEndian) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                r.error = errorAt(L"UTF-16", base + i);
                return r;
            }
            // D83D DE00 gives 10000 + F400 + 200 = 1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            r.error = errorAt(L"UTF-16", base + i);
            return r;
        }
        r.text.push_back(static_cast<wchar_t>(u));
    }
    return r;
}

VqsDecodeResult decodeUtf32(std::string_view s, size_t base, bool bigEndian)
{
    VqsDecodeResult r;
    if (s.size() % 4 != 0) {
        // Points at the start of the incomplete last unit: a body of 10 bytes after a 4-byte mark
        // reports byte 12.
        r.error = errorAt(L"UTF-32", base + s.size() - s.size() % 4);
        return r;
    }
    r.text.reserve(s.size() / 4);
    for (size_t i = 0; i < s.size(); i += 4) {
        const uint32_t cp = unit(s, i, 4, bigEndian);
        if (!isScalarValue(cp)) {
            r.error = errorAt(L"UTF-32", base + i);
            return r;
        }
        r.text.push_back(static_cast<wchar_t>(cp));
    }
    return r;
}

} // namespace

VqsDecodeResult decodeScriptBytes(std::string_view bytes)
{
    Encoding encoding = Encoding::utf8;
    size_t bomSize = 0;
    for (const Bom& bom : boms) {
        // substr shortens to what is there, so input shorter than the mark compares unequal.
        if (bytes.substr(0, bom.mark.size()) == bom.mark) {
            encoding = bom.encoding;
            bomSize = bom.mark.size();
            break;
        }
    }
    const std::string_view body = bytes.substr(bomSize);
    switch (encoding) {
    case Encoding::utf16be:
        return decodeUtf16(body, bomSize, true);
    case Encoding::utf16le:
        return decodeUtf16(body, bomSize, false);
    case Encoding::utf32be:
        return decodeUtf32(body, bomSize, true);
    case Encoding::utf32le:
        return decodeUtf32(body, bomSize, false);
    case Encoding::utf8:
        break;
    }
    return decodeUtf8(body, bomSize);
}

} // namespace Omrel::VQS
