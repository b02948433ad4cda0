// Reading a stream, binding it to files and quoting ranges of their text.
#include "script_fixture.h"

#include <gtest/gtest.h>

using namespace vqstest;

namespace {

// Reads script texts through VqsInputStream as single characters, as ranges and as tokens, and
// checks the error observer and the exception types. The texts are held by vqsSourceProvider under
// a file name and a stream is bound to such a name, so tests change a text at the provider and
// look at the result through the stream. Tokens gather in the stream over several readings, and
// whether a lexer still exists decides if a change of text drops them.
TEST(InputStream, ReadsAndGivesBack)
{
    const std::wstring file = cacheScript(L"ab");
    VqsInputStream s(file);
    s.ungetChar('x'); // at position 0: nothing
    EXPECT_EQ(s.getPosition(), 0);
    EXPECT_EQ(s.getChar(), 'a');
    EXPECT_EQ(s.getChar(), 'b');
    EXPECT_EQ(s.getChar(), VqsInputStream::EndOfStream);
    EXPECT_EQ(s.getChar(), VqsInputStream::EndOfStream);
    EXPECT_EQ(s.getPosition(), 2);
    // Giving back the end marker moves nothing, because reading it did not advance either. Giving
    // back 'b' then steps from 2 to 1.
    s.ungetChar(VqsInputStream::EndOfStream);
    EXPECT_EQ(s.getPosition(), 2);
    s.ungetChar('b');
    EXPECT_EQ(s.getChar(), 'b');
}

TEST(InputStream, BindingToTheSameNameOnlyRewinds)
{
    const std::wstring file = cacheScript(L"abc");
    VqsInputStream s(file);
    s.getChar();
    // Replaces the characters from 2 up to 3, so "abc" becomes "abZ" while the stream stays bound.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 2, 3, L"Z"));
    s.setFileName(file);
    EXPECT_EQ(s.getPosition(), 0);
    EXPECT_EQ(s.getContentRange(VqsLexerPosBase(0, file), VqsLexerPosBase(3, file)), L"abZ");
    // An empty name unbinds the stream, which then is at its end at once.
    s.setFileName(L"");
    EXPECT_EQ(s.getChar(), VqsInputStream::EndOfStream);
    EXPECT_EQ(s.getFileName(), L"");
}

TEST(InputStream, ContentRanges)
{
    // The text has 15 characters, with "a == b" at 7 to 12 and the closing parenthesis at 13. The
    // end offset is exclusive, and 99 is cut back to 15.
    const std::wstring mine = cacheScript(L"verify(a == b);");
    const std::wstring other = cacheScript(L"0123");
    VqsInputStream s(mine);
    auto range = [&](const std::wstring& f, int from, int to) {
        return s.getContentRange(VqsLexerPosBase(from, f), VqsLexerPosBase(to, f));
    };
    EXPECT_EQ(range(mine, 7, 13), L"a == b");
    EXPECT_EQ(range(mine, 13, 7), L");"); // backwards: to the end
    EXPECT_EQ(range(mine, 13, 99), L");");
    // The range may lie in a file other than the one the stream is bound to.
    EXPECT_EQ(range(other, 1, 3), L"12");
    EXPECT_EQ(range(mine, 15, 15), L"");
}

TEST(InputStream, AChangedTextKeepsTheOldTokensOnlyWhileALexerReads)
{
    LexedScript script(L"var a = 1;");
    // Lexes the whole text from the start with a new lexer, which stays in `script.lexer`
    // afterwards. The returned number is all the tokens the stream holds, including those kept
    // from earlier readings.
    const auto tokensOfOneReading = [&] {
        script.stream.setPosition(0);
        script.lexer = std::make_unique<VqsLexer>(&script.stream, script.observer.get(), VqsKeywordCount, VqsKeywords);
        script.all();
        return script.stream.tokens().size();
    };
    // The stream lets go of the name before the text is discarded and replaced. Binding again is
    // then a real change of name, not the mere rewind that the same name would cause.
    const auto edit = [&](const std::wstring& text) {
        script.stream.setFileName(L"");
        ASSERT_TRUE(vqsSourceProvider.discardFileContent(script.name));
        vqsSourceProvider.overrideFileContent(script.name, text);
        script.stream.setFileName(script.name);
    };
    const size_t once = tokensOfOneReading();
    ASSERT_GT(once, 0u);
    // A lexer still reads: what it holds stays.
    edit(L"var b = 2;");
    EXPECT_EQ(tokensOfOneReading(), 2 * once);
    // None reads: each edit leaves the new text's tokens only, however many edits there were.
    for (const wchar_t* text : {L"var c = 3;", L"var d = 4;", L"var e = 5;"}) {
        // The lexer has to go before the edit, as the tokens are dropped only if none is reading
        // at that moment.
        script.lexer.reset();
        edit(text);
        EXPECT_EQ(tokensOfOneReading(), once) << text;
    }
    // The same holds for a change made to the bound text from outside.
    script.lexer.reset();
    ASSERT_TRUE(vqsSourceProvider.contentChanged(script.name, 4, 5, L"f"));
    EXPECT_EQ(tokensOfOneReading(), once);
}

TEST(InputStreamDeathTest, InternalErrors)
{
    const std::wstring file = cacheScript(L"abc");
    VqsInputStream s(file);
    // Position 3 is the end of "abc", so 4 is the first one outside. The exit happens in a child
    // process, which leaves the stream usable for the next check, a range whose ends name two
    // different files.
    EXPECT_EXIT(s.setPosition(4), ::testing::ExitedWithCode(70), "");
    EXPECT_EXIT(s.getContentRange(VqsLexerPosBase(0, file), VqsLexerPosBase(1, L"other")), ::testing::ExitedWithCode(70), "");
}

TEST(ErrorObserver, DefaultWarningPrintsALine)
{
    VqsRuntimeErrorObserver observer;
    ::testing::internal::CaptureStdout();
    observer.Warning(L"w \u00e9");
    // The output must leave the C buffer before the captured text is fetched.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "w \xC3\xA9\n");
}

TEST(ErrorObserver, ExceptionHierarchy)
{
    const VqsLexerPosBase at(3, L"f.vqs");
    try {
        throw VqsSyntaxErrorException(L"bad", at);
    } catch (const VqsExceptionWithPos& e) {
        EXPECT_EQ(e.message, L"bad");
        EXPECT_EQ(e.pos.m_Offset, 3);
        EXPECT_EQ(e.pos.getFileName(), L"f.vqs");
    }
    EXPECT_THROW(throw VqsTerminateException(L"", at), VqsExceptionWithPos);
    EXPECT_THROW(throw VqsAssertException(L"a"), VqsException);
    EXPECT_THROW(throw VqsException(L"e"), Omrel::Exceptions::OmrelLibException);
}

} // namespace
