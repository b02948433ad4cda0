// Moving a lexer around files and following edits of a paused script.
#include "script_fixture.h"

#include <gtest/gtest.h>

using namespace vqstest;
using L = VqsLexer;

namespace {

TEST(LexerMove, SetPositionSwitchesFilesAndReadsTheTokenThere)
{
    LexedScript s(L"a b c");
    const std::wstring other = cacheScript(L"x = 12;");
    EXPECT_EQ(s.lexer->setPosition(VqsLexerPosBase(2, other)), 61);
    EXPECT_EQ(s.lexer->getTokenStartPosition().getFileName(), other);
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 2);
    EXPECT_EQ(s.lexer->getNextToken(), L::ttINT);
    VqsLexerPosUnmanaged behind;
    s.lexer->getPosition(behind);
    EXPECT_EQ(behind.m_Offset, 6);
    EXPECT_EQ(behind.getFileName(), other);

    // Back to the first file, between tokens: the next token at or after the position.
    EXPECT_EQ(s.lexer->setPosition(VqsLexerPosBase(1, s.name)), L::ttIDENT);
    EXPECT_STREQ(s.lexer->getIdentName(), L"b");
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 2);
    {
        VqsLexerPos kept;
        s.lexer->getPosition(kept);
        EXPECT_EQ(kept.m_Offset, 3);
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(s.name));
    }
    // Binding the stream again rewinds it; reset then reads from there.
    s.stream.setFileName(s.name);
    EXPECT_EQ(s.lexer->reset(), L::ttIDENT);
    EXPECT_EQ(s.lexer->getTokenStartPosition().getFileName(), s.name);
    EXPECT_STREQ(s.lexer->getIdentName(), L"a");
    s.lexer->setPosition(VqsLexerPosBase(0, L""));
    vqsSourceProvider.discardFileContent(other);
}

TEST(LexerMove, EndOfInputKeepsReturningEnd)
{
    LexedScript s(L"x ");
    EXPECT_EQ(s.lexer->getNextToken(), L::ttEOF);
    EXPECT_EQ(s.lexer->getNextToken(), L::ttEOF);
    EXPECT_EQ(s.lexer->getTokenString(), L"x"); // unchanged at the end
}

TEST(LexerFollowsEdits, InsertionBehindTheCurrentIdentifierIsReadAgain)
{
    LexedScript s(L"abc + d");
    ASSERT_TRUE(vqsSourceProvider.contentChanged(s.name, 3, 3, L"XY"));
    EXPECT_EQ(s.lexer->getCurToken(), L::ttIDENT);
    EXPECT_STREQ(s.lexer->getIdentName(), L"abcXY");
    EXPECT_EQ(s.lexer->getNextToken(), 43);
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 6);
}

TEST(LexerFollowsEdits, EditBeforeTheTokenOnlyMovesItsStart)
{
    LexedScript s(L"a; bb cc");
    s.lexer->getNextToken();
    s.lexer->getNextToken(); // bb at 3, read position 5
    ASSERT_TRUE(vqsSourceProvider.contentChanged(s.name, 0, 1, L"xyz"));
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 5);
    EXPECT_STREQ(s.lexer->getIdentName(), L"bb");
    EXPECT_EQ(s.stream.getPosition(), 7);
    EXPECT_EQ(s.lexer->getNextToken(), L::ttIDENT);
    EXPECT_STREQ(s.lexer->getIdentName(), L"cc");
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 8);
}

TEST(LexerFollowsEdits, RereadSyntaxErrorStaysWithTheLexer)
{
    // The edit handler must not receive the paused script's syntax error.
    LexedScript s(L"abc d", false);
    bool accepted = false;
    EXPECT_NO_THROW(accepted = vqsSourceProvider.contentChanged(s.name, 0, 1, L"#"));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(s.lexer->getCurToken(), L::ttERROR);
    EXPECT_EQ(vqsSourceProvider.getFileContent(s.name, false), L"#bc d");
}

TEST(LexerFollowsEdits, RegisteredPositionsStreamAndLexerMoveTogether)
{
    LexedScript s(L"var i;\nwhile (i) { x; }");
    while (s.lexer->getCurToken() != L::ttWHILE)
        s.lexer->getNextToken();
    VqsLexerPos loopStart(s.lexer->getTokenStartPosition());
    s.lexer->getNextToken();
    ASSERT_TRUE(vqsSourceProvider.contentChanged(s.name, 0, 0, L"// note\n"));
    EXPECT_EQ(loopStart.m_Offset, 15);
    EXPECT_EQ(s.lexer->getTokenStartPosition().m_Offset, 21);
    EXPECT_EQ(s.lexer->setPosition(loopStart), L::ttWHILE);
    EXPECT_EQ(loopStart.getLineNum(), 2);
    // Deleting the loop keyword the run will come back to is refused.
    EXPECT_FALSE(vqsSourceProvider.contentChanged(s.name, 15, 20, L""));
}

} // namespace
