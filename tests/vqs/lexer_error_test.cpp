// Every lexical error: its text, where it is reported, and how lexing goes on when the
// observer records instead of throwing.
#include "script_fixture.h"

#include <gtest/gtest.h>

using namespace vqstest;
using L = VqsLexer;

namespace {

// The recording test compares the message, offset and whole token list; the throwing test stops at
// the first error and never looks at codes.
struct ErrorCase {
    const wchar_t* text;
    const wchar_t* message;
    int errorOffset;
    std::vector<int> codes; // tokens as read with the recording observer, end of input included
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << label(c.text);
}


class LexerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LexerErrors, RecordedAndLexingGoesOn)
{
    const ErrorCase& c = GetParam();
    LexedScript s(c.text);
    std::vector<int> codes;
    for (const Tok& t : s.all())
        codes.push_back(t.code);
    EXPECT_EQ(codes, c.codes);
    // ASSERT, because the next lines index the first entry. Later errors are not compared: in x
    // 'ab CR LF cd' the closing quote starts a second unterminated string.
    ASSERT_FALSE(s.errors().empty());
    EXPECT_EQ(s.errors()[0].text, c.message);
    EXPECT_EQ(s.errors()[0].offset, c.errorOffset);
}

TEST_P(LexerErrors, DefaultObserverThrowsAtTheTokenStart)
{
    const ErrorCase& c = GetParam();
    const std::wstring name = cacheScript(c.text);
    {
        // The inner block ends the stream and the lexer before the discard below, which is refused
        // while a position is still registered for the file.
        VqsInputStream stream(name);
        VqsRuntimeErrorObserver observer;
        try {
            // The constructor already reads the first token, so # throws here, before the loop;
            // 5%2 throws in getNextToken, at its second token.
            VqsLexer lexer(&stream, &observer, VqsKeywordCount, VqsKeywords);
            while (lexer.getCurToken() != L::ttEOF)
                lexer.getNextToken();
            ADD_FAILURE() << "no syntax error";
        } catch (const VqsSyntaxErrorException& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.pos.m_Offset, c.errorOffset);
            EXPECT_EQ(e.pos.getFileName(), name);
        }
    }
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(name)); // a failed lexer left nothing registered
}

INSTANTIATE_TEST_SUITE_P(
    Table, LexerErrors,
    ::testing::Values(
        ErrorCase{L"5%2", L"Invalid symbol %", 1, {L::ttINT, L::ttERROR, L::ttINT, L::ttEOF}},
        ErrorCase{L"x _a", L"Invalid symbol _", 2, {L::ttIDENT, L::ttERROR, L::ttIDENT, L::ttEOF}},
        ErrorCase{L"#", L"Invalid symbol #", 0, {L::ttERROR, L::ttEOF}},
        ErrorCase{L"\u00e9", L"Invalid symbol \u00e9", 0, {L::ttERROR, L::ttEOF}},
        ErrorCase{L"a /* open", L"Unterminated comment", 1, {L::ttIDENT, L::ttEOF}},
        ErrorCase{L"'abc", L"Unterminated character string", 0, {L::ttERROR, L::ttEOF}},
        ErrorCase{L"x 'ab\r\ncd'", L"Unterminated character string", 2, {L::ttIDENT, L::ttERROR, L::ttIDENT, L::ttERROR, L::ttEOF}},
        ErrorCase{L"'ab\\", L"Unterminated character string", 0, {L::ttERROR, L::ttEOF}},
        ErrorCase{L"'\\ug'", L"Invalid numeric constant", 0, {L::ttSTRING, L::ttEOF}},
        ErrorCase{L"1e ", L"Invalid numeric constant", 0, {L::ttFLOAT, L::ttEOF}},
        ErrorCase{L"1e+;", L"Invalid numeric constant", 0, {L::ttFLOAT, 59, L::ttEOF}},
        ErrorCase{L"1.2.3", L"Invalid numeric constant", 0, {L::ttFLOAT, L::ttEOF}},
        ErrorCase{L" 1.2.3e1", L"Invalid numeric constant", 1, {L::ttFLOAT, L::ttEOF}}));

TEST(LexerErrorValues, WhatTheLexerLeavesBehind)
{
    LexedScript badEscape(L"'\\ug'");
    // The value character is NUL, so the value ends there; the g stays in the source text.
    EXPECT_STREQ(badEscape.lexer->getStringValue(), L"");
    EXPECT_EQ(badEscape.lexer->getTokenString(), L"'\\ug'");

    LexedScript noExponent(L"2.5e");
    EXPECT_EQ(noExponent.lexer->getFloatValue(), 2.5);

    LexedScript points(L"1.2.3");
    EXPECT_EQ(points.lexer->getFloatValue(), 1.2);

    LexedScript open(L"x /* never closed\r\n");
    open.lexer->getNextToken();
    EXPECT_EQ(open.lexer->getCurToken(), L::ttEOF);
    // 19 is the length of the text, CR and LF included: the end token starts behind the last
    // character.
    EXPECT_EQ(open.lexer->getTokenStartPosition().m_Offset, 19);
}

TEST(LexerErrorValues, UnterminatedRegExp)
{
    // The pattern is cut off by the end of input, a line feed, a carriage return that the
    // backslash does not rescue, and a backslash with nothing behind it.
    for (const wchar_t* text : {L"/abc", L"/ab\nc/", L"/ab\\\r/", L"/ab\\"}) {
        LexedScript s(text);
        ASSERT_EQ(s.lexer->getCurToken(), L::ttDIV);
        // Preset values show that a failed call writes neither output.
        std::wstring pattern = L"kept", flags = L"kept";
        EXPECT_FALSE(s.lexer->getRegExp(pattern, flags));
        EXPECT_EQ(pattern, L"kept");
        EXPECT_EQ(flags, L"kept");
        EXPECT_EQ(s.lexer->getCurToken(), L::ttDIV);
        ASSERT_EQ(s.errors().size(), 1u);
        EXPECT_EQ(s.errors()[0].text, L"Unterminated regular expression");
    }
}

TEST(LexerErrorValues, RestOfATooLongStringIsReadOn)
{
    // After the length error the rest of the literal is read as further tokens.
    LexedScript s(L"'" + std::wstring(4097, L'x') + L"' y");
    // The 4097th x is consumed together with the error: the next token comes from the closing
    // quote, not from a leftover identifier x.
    EXPECT_EQ(s.lexer->getCurToken(), L::ttERROR);
    EXPECT_EQ(s.lexer->getNextToken(), L::ttERROR); // the closing quote opens an unterminated string
}

} // namespace
