/*
 * Checks small text helpers: number conversion both ways, UUIDs, a search that ignores case, and
 * the StrToken tokenizer. A tokenizer keeps its place in pos, from which each further call goes
 * on, so several tests check pos along with the result.
 */
#include "omrellib/_misc.h"
#include "omrellib/_strtoken.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using namespace Omrel;

TEST(IntToString, Table)
{
    // Zero gives 0 before the radix matters, even for 99. Only radix 10 writes a sign; others show
    // the 32-bit pattern, so -255 in hexadecimal is 2^32 - 255, or ffffff01.
    struct Case {
        int value;
        int radix;
        const wchar_t* expected;
    } cases[] = {
        {0, 99, L"0"},       {255, 16, L"ff"},      {-255, 16, L"ffffff01"}, {-255, 10, L"-255"},
        {35, 36, L"z"},      {-1, 16, L"ffffffff"}, {5, 2, L"101"},          {INT_MIN, 10, L"-2147483648"},
        {INT_MAX, 10, L"2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(intToString(c.value, c.radix), c.expected) << c.value << " radix " << c.radix;
}

TEST(IntToString, BadRadixThrowsTheBareText)
{
    // The values lie just outside the allowed range. The function throws a plain wide string, so a
    // handler for exception classes wouldn't catch it.
    for (int radix : {1, 37}) {
        try {
            intToString(5, radix);
            FAIL() << radix;
        } catch (const wchar_t* text) {
            EXPECT_STREQ(text, L"radix must be in 2 .. 36");
        }
    }
}

TEST(Str2Int, Table)
{
    EXPECT_EQ(str2int(L"  42abc"), 42);
    EXPECT_EQ(str2int(L"abc"), 0);
    EXPECT_EQ(str2int(L"-7"), -7);
    EXPECT_EQ(str2int(L""), 0);
}

TEST(Uuid, CreatedUuidsAreValidAndDistinct)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 100; ++i) {
        const std::wstring uuid = createUuid();
        // 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(uuid.size(), 36u);
        EXPECT_TRUE(isUuid(uuid)) << std::string(uuid.begin(), uuid.end());
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, RejectsMalformedTexts)
{
    EXPECT_TRUE(isUuid(L"123e4567-e89b-12d3-a456-426614174000"));
    // Empty, one digit short, one too many, a wrong separator, a letter beyond f, and a non-ASCII
    // letter.
    for (const wchar_t* text : {L"", L"123e4567-e89b-12d3-a456-42661417400", L"123e4567-e89b-12d3-a456-4266141740000",
                                L"123e4567_e89b-12d3-a456-426614174000", L"g23e4567-e89b-12d3-a456-426614174000",
                                L"123e4567-e89b-12d3-a456-42661417400\u00e4"})
        EXPECT_FALSE(isUuid(text));
}

TEST(Stristr, Table)
{
    wchar_t text[] = L"Hello World";
    EXPECT_EQ(stristr(text, L"WORLD"), text + 6);
    EXPECT_EQ(stristr(text, L"o w"), text + 4);
    EXPECT_EQ(stristr(text, L"worlds"), nullptr);
    // Differs from wcsstr, which finds an empty string at the start.
    EXPECT_EQ(stristr(text, L""), nullptr);
    wchar_t empty[] = L"";
    EXPECT_EQ(stristr(empty, L"a"), nullptr);
}

TEST(StrToken, NextTokenSplitsThenStaysEmpty)
{
    StrToken t(L"a,b");
    EXPECT_STREQ(t.nextToken(L","), L"a");
    EXPECT_STREQ(t.nextToken(L","), L"b");
    EXPECT_STREQ(t.nextToken(L","), L"");
    EXPECT_STREQ(t.nextToken(L","), L"");
}

TEST(StrToken, NextTokenReturnsEmptyTokensBetweenDelimiters)
{
    StrToken t(L"a,,b");
    EXPECT_STREQ(t.nextToken(L","), L"a");
    // An empty token therefore doesn't prove that the text has ended.
    EXPECT_STREQ(t.nextToken(L","), L"");
    EXPECT_STREQ(t.nextToken(L","), L"b");
}

TEST(StrToken, SkipTokenCaseAndSkippedBlanksStaySkipped)
{
    StrToken insensitive(L"  PM");
    EXPECT_TRUE(insensitive.skipToken(L"pm", L" ", false));
    EXPECT_EQ(insensitive.pos, 4);

    StrToken sensitive(L"  PM");
    EXPECT_FALSE(sensitive.skipToken(L"pm", L" ", true));
    // The blanks stay skipped although the token didn't match.
    EXPECT_EQ(sensitive.pos, 2);

    StrToken empty(L"x");
    EXPECT_TRUE(empty.skipToken(L"", L"", true));
    // An empty token matches only in the case-sensitive mode.
    EXPECT_FALSE(empty.skipToken(L"", L"", false));
}

TEST(StrToken, GetIntegerTable)
{
    // On failure both value and pos stay as they were, even if blanks had been skipped. When the
    // delimiter is checked, the character after the digits must be in skipSet, but it isn't
    // consumed: 12 and a blank leave pos at 2.
    struct Case {
        const wchar_t* text;
        bool noDelimiterCheck;
        const wchar_t* skipSet;
        bool ok;
        int value;
        int pos;
    } cases[] = {
        {L" -12x", true, L" ", true, -12, 4},
        {L" -12x", false, L" ", false, 99, 0},
        {L"-", true, L" ", false, 99, 0},
        {L"12", false, L" ", false, 99, 0},  // the end of the text is no delimiter
        {L"12 ", false, L" ", true, 12, 2},
        {L"12 ", false, L"", false, 99, 0},
        {L"   ", true, L" ", false, 99, 0},
        {L"x1", true, L" ", false, 99, 0},
        {L"007/", false, L"/", true, 7, 3},
    };
    for (const Case& c : cases) {
        StrToken t(c.text);
        int value = 99;
        EXPECT_EQ(t.getInteger(value, c.noDelimiterCheck, c.skipSet), c.ok) << std::wstring(c.text).size();
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(t.pos, c.pos);
    }
}

TEST(StrToken, SetNewStringRestarts)
{
    StrToken t(L"a b");
    // Moves pos away from 0, so that the restart can be seen.
    t.nextToken(L" ");
    t.setNewString(L"xyz");
    EXPECT_EQ(t.pos, 0);
    EXPECT_EQ(t.len, 3);
    EXPECT_STREQ(t.nextToken(L" "), L"xyz");
}
