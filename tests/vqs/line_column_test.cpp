// Line and column of positions, and the "line L col C" descriptions of streams.
#include "script_fixture.h"

#include <gtest/gtest.h>

using namespace vqstest;

namespace {

// Checks that an offset into a script text gives the same place from VqsLexerPosUnmanaged, counted
// from 0, and in the description of VqsInputStream, counted from 1. The tests store a text with
// cacheScript() and afterwards use the file name it returns. The text stays with
// vqsSourceProvider, not with the position or the stream, so discarding or editing it there
// changes what existing objects answer.
struct LineCase {
    const wchar_t* text;
    int offset;
    int line;
    int column;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << label(c.text) << "_at" << c.offset;
}


class LineColumn : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineColumn, PositionAndStreamAgree)
{
    const LineCase& c = GetParam();
    const std::wstring file = cacheScript(c.text);
    const VqsLexerPosUnmanaged pos(c.offset, file);
    EXPECT_EQ(pos.getLineNum(), c.line);
    EXPECT_EQ(pos.getColNum(), c.column);
    VqsInputStream stream(file);
    EXPECT_EQ(stream.pos2descr(c.offset), L"line " + std::to_wstring(c.line + 1) + L" col " + std::to_wstring(c.column + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineColumn,
    ::testing::Values(LineCase{L"abc", 0, 0, 0}, LineCase{L"", 0, 0, 0},
                      LineCase{L"ab\r\ncd", 4, 1, 0}, LineCase{L"ab\ncd", 3, 1, 0}, LineCase{L"ab\rcd", 3, 1, 0},
                      LineCase{L"ab\r\ncd", 2, 0, 2}, // on the CR
                      LineCase{L"ab\r\ncd", 3, 1, 0}, // on the LF of the pair
                      LineCase{L"ab\r\ncd", 5, 1, 1}, LineCase{L"\n\nx", 2, 2, 0}, LineCase{L"\r\rx", 2, 2, 0},
                      LineCase{L"\n\r\r\nx", 4, 3, 0}, LineCase{L"a\n\rb", 3, 2, 0},
                      LineCase{L"ab\ncd", 99, 1, 2}, // beyond the end counts to the end
                      LineCase{L"ab\r\n", 4, 1, 0}, LineCase{L"x\r\n\r\nyz", 6, 2, 1}));

TEST(LineColumn, FileNotCachedHasNoPosition)
{
    const std::wstring file = cacheScript(L"a\nb");
    const VqsLexerPosUnmanaged pos(2, file);
    EXPECT_EQ(pos.getLineNum(), 1);
    ASSERT_TRUE(vqsSourceProvider.discardFileContent(file));
    EXPECT_EQ(pos.getLineNum(), -1);
    EXPECT_EQ(pos.getColNum(), -1);
    EXPECT_EQ(VqsLexerPosUnmanaged().getLineNum(), -1);
}

TEST(LineColumn, QueriesFollowEdits)
{
    const std::wstring file = cacheScript(L"a\nb\nc");
    const VqsLexerPosUnmanaged pos(4, file);
    EXPECT_EQ(pos.getLineNum(), 2);
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 0, 2, L""));
    EXPECT_EQ(pos.getLineNum(), 1);
    EXPECT_EQ(pos.getColNum(), 1); // offset 4 now lies beyond the three characters left

    VqsInputStream stream(file);
    EXPECT_EQ(stream.pos2descr(2), L"line 2 col 1");
    // Until now offset 2 was c on the second line; the insertion puts b there, again on the second
    // line, and moves c to offset 4.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 0, 0, L"\r\n"));
    EXPECT_EQ(stream.pos2descr(2), L"line 2 col 1");
    EXPECT_EQ(stream.pos2descr(4), L"line 3 col 1");
}

} // namespace
