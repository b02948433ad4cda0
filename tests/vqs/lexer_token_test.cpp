// Token codes, starts and source texts of whole scripts.
#include "omrellib/_utf8.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>

using namespace vqstest;
using L = VqsLexer;

namespace {

// A row's tokens are written as code, start offset and source text, so a string token keeps its
// quotes.
struct TokenCase {
    const wchar_t* text;
    std::vector<Tok> tokens; // without the final end of input
};

// GoogleTest finds this through the argument type and prints the script text in failures instead
// of the raw bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << label(c.text);
}


class LexerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(LexerTokens, CodesStartsAndTexts)
{
    LexedScript s(GetParam().text);
    std::vector<Tok> expected = GetParam().tokens;
    std::vector<Tok> got = s.all();
    // Guards back() and pop_back(), which are undefined on an empty vector.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().code, L::ttEOF);
    // The end token is checked above and removed, because the rows leave it out.
    got.pop_back();
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(s.errors().empty());
}

// Single-character tokens mostly carry their character code, such as 61 for =, but < and > are 131
// and 129, in the range of the longer operators. The longest operator wins: a<=b gives one ttLE,
// while = = stays two tokens. A sign is never part of a number, and there is no hexadecimal form.
// A point after an exponent ends the number, so 1e5.3 splits into 1e5, the point and 3.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerTokens,
    ::testing::Values(
        TokenCase{L"a<=b", {{L::ttIDENT, 0, L"a"}, {L::ttLE, 1, L"<="}, {L::ttIDENT, 3, L"b"}}},
        TokenCase{L"a<b", {{L::ttIDENT, 0, L"a"}, {131, 1, L"<"}, {L::ttIDENT, 2, L"b"}}},
        TokenCase{L"a>b>=c", {{L::ttIDENT, 0, L"a"}, {129, 1, L">"}, {L::ttIDENT, 2, L"b"}, {128, 3, L">="}, {L::ttIDENT, 5, L"c"}}},
        TokenCase{L"a=>b", {{L::ttIDENT, 0, L"a"}, {138, 1, L"=>"}, {L::ttIDENT, 3, L"b"}}},
        TokenCase{L"x->y", {{L::ttIDENT, 0, L"x"}, {137, 1, L"->"}, {L::ttIDENT, 3, L"y"}}},
        TokenCase{L"a = = b", {{L::ttIDENT, 0, L"a"}, {61, 2, L"="}, {61, 4, L"="}, {L::ttIDENT, 6, L"b"}}},
        TokenCase{L"== != && || ++ --", {{127, 0, L"=="}, {132, 3, L"!="}, {133, 6, L"&&"}, {134, 9, L"||"}, {135, 12, L"++"}, {136, 15, L"--"}}},
        TokenCase{L"!&+|-=", {{33, 0, L"!"}, {38, 1, L"&"}, {43, 2, L"+"}, {124, 3, L"|"}, {45, 4, L"-"}, {61, 5, L"="}}},
        TokenCase{L"(),.:;?[]^{}~*/", {{40, 0, L"("}, {41, 1, L")"}, {44, 2, L","}, {46, 3, L"."}, {58, 4, L":"}, {59, 5, L";"}, {63, 6, L"?"}, {91, 7, L"["}, {93, 8, L"]"}, {94, 9, L"^"}, {123, 10, L"{"}, {125, 11, L"}"}, {126, 12, L"~"}, {42, 13, L"*"}, {47, 14, L"/"}}},
        TokenCase{L"  \t\v\fx", {{L::ttIDENT, 5, L"x"}}},
        // The start of a token on the second line of a CR-LF file is its own first character.
        TokenCase{L"a;\r\n  b", {{L::ttIDENT, 0, L"a"}, {59, 1, L";"}, {L::ttIDENT, 6, L"b"}}},
        TokenCase{L"0x10", {{L::ttINT, 0, L"0"}, {L::ttIDENT, 1, L"x10"}}},
        TokenCase{L"-5", {{45, 0, L"-"}, {L::ttINT, 1, L"5"}}},
        TokenCase{L"1e5.3", {{L::ttFLOAT, 0, L"1e5"}, {46, 3, L"."}, {L::ttINT, 4, L"3"}}},
        TokenCase{L"'a''b'", {{L::ttSTRING, 0, L"'a'"}, {L::ttSTRING, 3, L"'b'"}}}));

TEST(LexerKeywords, EveryKeywordHasItsCodeAndCaseMatters)
{
    ASSERT_EQ(VqsKeywordCount, 24);
    // Compares the lexer with the keyword table itself, so a code changed in the table would pass
    // this loop; the fixed list below catches that.
    for (int i = 0; i < VqsKeywordCount; ++i) {
        LexedScript s(VqsKeywords[i].text);
        EXPECT_EQ(s.lexer->getCurToken(), VqsKeywords[i].token) << i;
        EXPECT_TRUE(s.lexer->isKeyword());
        EXPECT_STREQ(s.lexer->getIdentName(), VqsKeywords[i].text);
    }
    // Literal numbers, not the enum names, pin the codes: renumbering the tokens fails here even
    // when lexer and table still agree.
    const struct {
        const wchar_t* text;
        int code;
    } fixed[] = {{L"var", 143}, {L"while", 144}, {L"for", 145}, {L"if", 146}, {L"else", 147}, {L"do", 148},
                 {L"typeof", 149}, {L"null", 151}, {L"waitfor", 152}, {L"true", 153}, {L"false", 154},
                 {L"debugger", 155}, {L"new", 156}, {L"function", 157}, {L"return", 158}, {L"include", 159},
                 {L"switch", 160}, {L"case", 161}, {L"default", 162}, {L"break", 163}, {L"try", 164},
                 {L"catch", 165}, {L"finally", 166}, {L"throw", 167}};
    for (const auto& f : fixed) {
        LexedScript s(f.text);
        EXPECT_EQ(s.lexer->getCurToken(), f.code);
    }
    // Near misses: wrong case, one letter too many, and a mere prefix of do. The word locator has
    // a printable token name, yet is read as an ordinary identifier.
    for (const wchar_t* notKeyword : {L"While", L"locator", L"VAR", L"iff", L"d"}) {
        LexedScript s(notKeyword);
        EXPECT_EQ(s.lexer->getCurToken(), L::ttIDENT) << std::string(notKeyword, notKeyword + wcslen(notKeyword));
        EXPECT_FALSE(s.lexer->isKeyword());
    }
}

TEST(LexerIdentifiers, SixtyFourCharactersAreTheLimit)
{
    // 1 + 62 + 1 = 64 characters, with an underscore in last place: it is refused only as the
    // first character.
    const std::wstring name64 = L"a" + std::wstring(62, L'b') + L"_";
    LexedScript ok(name64 + L" x");
    EXPECT_EQ(ok.lexer->getCurToken(), L::ttIDENT);
    EXPECT_EQ(ok.lexer->getIdentName(), name64);
    EXPECT_TRUE(ok.errors().empty());

    // The 65th character starts the next token once the error has been recorded.
    LexedScript tooLong(name64 + L"9z");
    ASSERT_EQ(tooLong.errors().size(), 1u);
    EXPECT_EQ(tooLong.errors()[0].text, L"Identifier too long");
    // The error points at the start of the identifier, not at offset 64 where the limit is passed.
    EXPECT_EQ(tooLong.errors()[0].offset, 0);
    EXPECT_EQ(tooLong.lexer->getIdentName(), name64);
    // The 9 was not consumed with the error. It cannot start an identifier, so a number token
    // begins at 64 and the z is left for the token after it.
    EXPECT_EQ(tooLong.lexer->getNextToken(), L::ttINT);
    EXPECT_EQ(tooLong.lexer->getTokenStartPosition().m_Offset, 64);
}

TEST(LexerIdentifiers, ValidIdentRule)
{
    EXPECT_TRUE(vqsIsValidIdent(L"a"));
    // This rule looks only at characters and length, so keywords pass; vqsIsIdentifier below also
    // excludes them.
    EXPECT_TRUE(vqsIsValidIdent(L"while"));
    // 3 + 61 = 64 characters, just within the limit; the next line has 65.
    EXPECT_TRUE(vqsIsValidIdent(L"a_1" + std::wstring(61, L'x')));
    EXPECT_FALSE(vqsIsValidIdent(L"a_1" + std::wstring(62, L'x')));
    EXPECT_FALSE(vqsIsValidIdent(L""));
    EXPECT_FALSE(vqsIsValidIdent(L"_a"));
    EXPECT_FALSE(vqsIsValidIdent(L"1a"));
    EXPECT_FALSE(vqsIsValidIdent(L"a-b"));
    EXPECT_FALSE(vqsIsValidIdent(L"\u00e9t\u00e9"));
}

TEST(LexerIdentifiers, IdentifierRuleLeavesOutKeywords)
{
    for (int i = 0; i < VqsKeywordCount; ++i)
        EXPECT_FALSE(vqsIsIdentifier(VqsKeywords[i].text)) << Omrel::toUtf8(VqsKeywords[i].text);
    // aaa sorts before break and zzz after while, the first and last keywords in alphabetical
    // order; Break and breaks differ from a keyword by case or by one letter.
    for (const wchar_t* name : {L"a", L"Break", L"breaks", L"zzz", L"aaa", L"locator", L"NaN", L"x_1"})
        EXPECT_TRUE(vqsIsIdentifier(name)) << Omrel::toUtf8(name);
    for (const wchar_t* name : {L"", L"1a", L"a b", L"\u00e9"})
        EXPECT_FALSE(vqsIsIdentifier(name)) << Omrel::toUtf8(name);
    // 1 + 64 = 65 characters: the length limit applies here too.
    EXPECT_FALSE(vqsIsIdentifier(L"a" + std::wstring(64, L'b')));
}

// The value is held as a double for integers as well, which is exact for a 32-bit int; code
// decides which getter the test calls.
struct NumberCase {
    const wchar_t* text;
    int code;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << label(c.text);
}


class LexerNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LexerNumbers, CodeAndExactValue)
{
    LexedScript s(GetParam().text);
    EXPECT_TRUE(s.errors().empty());
    ASSERT_EQ(s.lexer->getCurToken(), GetParam().code);
    EXPECT_EQ(s.lexer->getTokenString(), GetParam().text);
    if (GetParam().code == L::ttINT)
        EXPECT_EQ(s.lexer->getIntValue(), static_cast<int>(GetParam().value));
    else
        EXPECT_EQ(s.lexer->getFloatValue(), GetParam().value); // exact: correctly rounded like the C library
    // Proves that the number took the whole text: for 1. no separate point token is left over.
    EXPECT_EQ(s.lexer->getNextToken(), L::ttEOF);
}

// 2147483647 is the largest 32-bit int; one more turns the literal into a ttFLOAT instead of
// overflowing. Too large an exponent is no lexical error either: 1e400 becomes infinity. At the
// other end, 4.9e-324 must survive as the smallest subnormal double rather than become 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerNumbers,
    ::testing::Values(NumberCase{L"0", L::ttINT, 0}, NumberCase{L"42", L::ttINT, 42},
                      NumberCase{L"2147483647", L::ttINT, 2147483647.0},
                      NumberCase{L"2147483648", L::ttFLOAT, 2147483648.0}, NumberCase{L"1.", L::ttFLOAT, 1.0},
                      NumberCase{L"1.5e3", L::ttFLOAT, 1500.0}, NumberCase{L"2e-2", L::ttFLOAT, 0.02},
                      NumberCase{L"0.3e1", L::ttFLOAT, 3.0}, NumberCase{L"1E+2", L::ttFLOAT, 100.0},
                      NumberCase{L"0.1", L::ttFLOAT, 0.1}, NumberCase{L"1.7976931348623157e308", L::ttFLOAT, 1.7976931348623157e308},
                      NumberCase{L"4.9e-324", L::ttFLOAT, 4.9e-324}, NumberCase{L"1e400", L::ttFLOAT, HUGE_VAL},
                      NumberCase{L"12345678901234567890", L::ttFLOAT, 12345678901234567890.0},
                      NumberCase{L"123.456e-7", L::ttFLOAT, 123.456e-7}));

TEST(LexerNumbers, ExponentValuesMatchTheirDecimalText)
{
    // Exponents scaled by repeated multiplication drift in the last bit; these must not.
    for (const wchar_t* text : {L"0.3e1", L"1.1e1", L"7e-1", L"0.7e-5", L"9.87654321e-10", L"3.3e22", L"1.23456789e-300"}) {
        LexedScript s(text);
        ASSERT_EQ(s.lexer->getCurToken(), L::ttFLOAT);
        // EXPECT_EQ is deliberate: EXPECT_DOUBLE_EQ accepts a difference of up to four units in
        // the last place and would hide the drift.
        EXPECT_EQ(s.lexer->getFloatValue(), std::wcstod(text, nullptr)) << std::string(text, text + wcslen(text));
    }
}

TEST(LexerStrings, EveryEscape)
{
    const struct {
        const wchar_t* source;
        std::wstring value;
    } cases[] = {
        {LR"("abc")", L"abc"},
        {LR"('\'')", L"'"},
        {LR"("'")", L"'"},
        {LR"('"')", L"\""},
        {LR"("\"")", L"\""},
        {LR"("\\")", L"\\"},
        {LR"("\t")", L"t"},
        {LR"("\r\n")", L"\r\n"},
        {LR"("\u0041")", L"A"},
        {LR"("\u41g")", L"Ag"},
        {LR"("\u00e9\u20AC")", L"\u00e9\u20ac"},
        {LR"("\u004142")", L"A42"},
        {L"\"a\\\nb\"", L"a\nb"},
        {L"\"a\\\rb\"", L"a\rb"},
        {L"\"a\nb\"", L"a\nb"},
        {L"''", L""},
    };
    for (const auto& c : cases) {
        LexedScript s(c.source);
        ASSERT_EQ(s.lexer->getCurToken(), L::ttSTRING) << std::string(c.source, c.source + wcslen(c.source));
        EXPECT_EQ(s.lexer->getStringValue(), c.value);
        // The token string is the untouched source, with quotes and escapes, unlike the decoded
        // value above.
        EXPECT_EQ(s.lexer->getTokenString(), c.source);
        EXPECT_TRUE(s.errors().empty());
        EXPECT_EQ(s.lexer->getNextToken(), L::ttEOF);
    }
}

TEST(LexerStrings, FourThousandNinetySixCharactersAreTheLimit)
{
    LexedScript ok(L"'" + std::wstring(4096, L'x') + L"'");
    ASSERT_EQ(ok.lexer->getCurToken(), L::ttSTRING);
    // The value comes back as a C string, so its length is counted up to the first NUL.
    EXPECT_EQ(std::wstring(ok.lexer->getStringValue()).size(), 4096u);

    // Escapes count as one value character each.
    LexedScript escaped(L"'" + std::wstring(4095, L'x') + L"\\n'");
    EXPECT_EQ(escaped.lexer->getCurToken(), L::ttSTRING);

    LexedScript tooLong(L"'" + std::wstring(4097, L'x') + L"'");
    EXPECT_EQ(tooLong.lexer->getCurToken(), L::ttERROR);
    // Only the first token has been read, hence one error; reading on would meet the closing quote
    // and fail again.
    ASSERT_EQ(tooLong.errors().size(), 1u);
    EXPECT_EQ(tooLong.errors()[0].text, L"String too long (maximum length is 4096)");
}

TEST(LexerComments, CommentsBeforeATokenAreItsDescription)
{
    LexedScript two(L"/* first */ /*second*/ name");
    EXPECT_EQ(two.lexer->getCurToken(), L::ttIDENT);
    // Delimiters are dropped, inner blanks are kept, and separate comments are joined by a line
    // feed.
    EXPECT_EQ(two.lexer->getLastComment(), L" first \nsecond");
    EXPECT_TRUE(two.lexer->wasCommentBeforeCurToken());

    LexedScript line(L"// adds two numbers\r\nfunction add");
    EXPECT_EQ(line.lexer->getCurToken(), L::ttFUNCTION);
    EXPECT_EQ(line.lexer->getLastComment(), L" adds two numbers");
    // 19 characters of comment plus CR and LF make 21; the CR belongs to neither the comment text
    // nor the token.
    EXPECT_EQ(line.lexer->getTokenStartPosition().m_Offset, 21);

    // Line and block comments join in source order. Of the two stars before the closing slash only
    // the last belongs to the delimiter, so the other stays in the text.
    LexedScript mixed(L"//a\n/* b\nc **/\n//d\nx");
    EXPECT_EQ(mixed.lexer->getLastComment(), L"a\n b\nc *\nd");

    LexedScript notKept(L"/* doc */ ; f");
    EXPECT_EQ(notKept.lexer->getLastComment(), L" doc ");
    // The description belongs to the current token alone: moving from the semicolon to f clears
    // it, so a caller must fetch it before advancing.
    notKept.lexer->getNextToken();
    EXPECT_EQ(notKept.lexer->getLastComment(), L"");
    EXPECT_FALSE(notKept.lexer->wasCommentBeforeCurToken());

    // The star of the opening delimiter cannot also close the comment, so the slash right behind
    // it is already text.
    LexedScript slashInside(L"/*/ a / */x");
    EXPECT_EQ(slashInside.lexer->getLastComment(), L"/ a / ");
    EXPECT_EQ(slashInside.lexer->getCurToken(), L::ttIDENT);
}

TEST(LexerRegExp, PatternAndFlagsOnDemand)
{
    LexedScript s(LR"(x = /ab\/c/gi;)");
    s.lexer->getNextToken();
    // A slash is always delivered as ttDIV first; the caller, who knows whether an operand may
    // stand here, then asks for the rest as a regular expression.
    ASSERT_EQ(s.lexer->getNextToken(), L::ttDIV);
    std::wstring pattern, flags;
    ASSERT_TRUE(s.lexer->getRegExp(pattern, flags));
    // The escaped slash does not end the pattern, and its backslash is kept for whoever compiles
    // the expression.
    EXPECT_EQ(pattern, LR"(ab\/c)");
    EXPECT_EQ(flags, L"gi");
    // A successful call also moves on to the token behind the flags, here the semicolon at 13, so
    // no further getNextToken is needed.
    EXPECT_EQ(s.lexer->getCurToken(), 59);
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 13);

    // The script holds two backslashes before the slash: the first escapes the second, so the
    // slash does close the pattern.
    LexedScript noFlags(L"/[a-z]+\\\\/.x");
    ASSERT_TRUE(noFlags.lexer->getRegExp(pattern, flags));
    EXPECT_EQ(pattern, L"[a-z]+\\\\");
    // flags still held gi from the call above, so this shows that it is overwritten even when
    // there are none.
    EXPECT_EQ(flags, L"");
    EXPECT_EQ(noFlags.lexer->getCurToken(), 46);
}

TEST(LexerTokenNames, PrintableNamesOfCodes)
{
    EXPECT_EQ(VqsLexer::token2str(59), L";");
    // % has a name although the lexer rejects it as an invalid symbol.
    EXPECT_EQ(VqsLexer::token2str(37), L"%");
    EXPECT_EQ(VqsLexer::token2str(VqsLexer::ttLT), L"<");
    EXPECT_EQ(VqsLexer::token2str(VqsLexer::ttEXEC), L"=>");
    EXPECT_EQ(VqsLexer::token2str(VqsLexer::ttWHILE), L"while");
    EXPECT_EQ(VqsLexer::token2str(VqsLexer::ttLOCATOR), L"locator");
}

TEST(LexerTokenNamesDeathTest, CodesWithoutText)
{
    // An unnamed code ends the process with status 70, so the check runs in a child process. Being
    // a code the lexer returns is not enough: 137 is ->, 151 null and 167 throw, and none of them
    // has a name here.
    for (int code : {-1, 0, 137, 139, 142, 151, 167, 168})
        EXPECT_EXIT(VqsLexer::token2str(code), ::testing::ExitedWithCode(70), "") << code;
}

} // namespace
