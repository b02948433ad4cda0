/*
 * Checks conversion between wide strings and UTF-8 in both directions, the length predicted for
 * encoded text, and printf-style wide formatting. Malformed input on either side turns into
 * U+FFFD, which takes three bytes in UTF-8.
 */
#include "omrellib/_utf8.h"
#include "omrellib/_wformat.h"

#include <gtest/gtest.h>

using namespace Omrel;

TEST(Utf8, RoundTripOfEveryEncodingLength)
{
    const std::wstring text = L"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(toUtf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    // Bytes are replaced one by one: in e2 28 a1 the broken lead e2 gives one U+FFFD, 28 survives
    // as "(", and the stray a1 gives another.
    struct Case {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"\xff", L"\uFFFD"},
        {"a\xc3", L"a\uFFFD"},            // truncated sequence
        {"\xc0\xaf", L"\uFFFD\uFFFD"},   // overlong
        {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xe2\x28\xa1", L"\uFFFD(\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromUtf8(c.bytes), c.expected);
}

TEST(Utf8, LengthIsThatOfTheEncodedText)
{
    struct Case {
        std::wstring text;
        size_t length;
    } cases[] = {
        {L"", 0},
        {L"a\u007f", 2},
        {L"\u0080\u07ff", 4},
        {L"\u0800\uffff", 6},
        {L"\U00010000\U0010FFFF", 8},
        {std::wstring{static_cast<wchar_t>(0xD800)}, 3}, // lone surrogate, as U+FFFD
        {std::wstring{static_cast<wchar_t>(0x110000)}, 3},
        {std::wstring{static_cast<wchar_t>(-1)}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text), c.length) << toUtf8(c.text);
        EXPECT_EQ(toUtf8(c.text).size(), c.length) << toUtf8(c.text);
    }
}

TEST(WideFormat, PercentSTakesAWideString)
{
    // %5s pads "ab" with three spaces, which follow the literal one, so four appear.
    EXPECT_EQ(formatWide(L"%s=%d%c %5s|%-3s|%%", L"x", 42, L'!', L"ab", L"c"), L"x=42!    ab|c  |%");
}

TEST(WideFormat, LongOutputGrowsTheBuffer)
{
    const std::wstring longText(5000, L'z');
    EXPECT_EQ(formatWide(L"[%s]", longText.c_str()), L"[" + longText + L"]");
}
