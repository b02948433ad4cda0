// Offsets of the last analysis result carried over edits.

#include "ide/analysepositions.h"

#include <gtest/gtest.h>

namespace {

using Omrel::VQS::SyntaxErrorElem;
using Omrel::VQS::VqsLexerPosUnmanaged;

TEST(ShiftedOffset, InsertionsMoveWhatFollowsAndDeletionsDropWhatTheyCover)
{
    const struct {
        int offset;
        TextEdit edit;
        std::optional<int> shifted;
    } cases[] = {
        {4, {5, 5, 3}, 4},              // before an insertion
        {5, {5, 5, 3}, 8},              // at it: the text goes in before the statement
        {9, {5, 5, 3}, 12},
        {4, {5, 8, 0}, 4},              // before a deletion
        {5, {5, 8, 0}, std::nullopt},   // its first character
        {7, {5, 8, 0}, std::nullopt},   // its last
        {8, {5, 8, 0}, 5},              // just after it
        {20, {5, 8, 0}, 17},
        {20, {5, 8, 6}, 23},            // a replacement
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftedOffset(c.offset, c.edit), c.shifted) << c.offset << " [" << c.edit.from << "," << c.edit.to
                                                             << ")+" << c.edit.insertedLength;
}

// Regression: a breakpoint toggled between an edit and the next result was placed by positions of
// the text before the edit.
TEST(ShiftExecutionPoints, PointsFollowAnEditUntilTheNextResult)
{
    std::vector<VqsLexerPosUnmanaged> points = {{0, L"s"}, {11, L"s"}, {22, L"s"}, {33, L"s"}};
    shiftExecutionPoints(points, {11, 22, 0});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].m_Offset, 0);
    EXPECT_EQ(points[1].m_Offset, 11);
    EXPECT_EQ(points[2].m_Offset, 22);
    shiftExecutionPoints(points, {0, 0, 5});
    EXPECT_EQ(points[0].m_Offset, 5);
    EXPECT_EQ(points[2].m_Offset, 27);
}

TEST(ShiftSyntaxErrors, AnErrorStartingInADeletedRangeGoesAndAnEndInsideItMovesToItsStart)
{
    std::vector<SyntaxErrorElem> errors = {{1, {2, L"s"}, {6, L"s"}, L"ends inside"},
                                           {1, {5, L"s"}, {7, L"s"}, L"starts inside"},
                                           {1, {12, L"s"}, {14, L"s"}, L"after"}};
    shiftSyntaxErrors(errors, {4, 10, 1});
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, L"ends inside");
    EXPECT_EQ(errors[0].tokenStart.m_Offset, 2);
    EXPECT_EQ(errors[0].readPos.m_Offset, 4);
    EXPECT_EQ(errors[1].message, L"after");
    EXPECT_EQ(errors[1].tokenStart.m_Offset, 7);
    EXPECT_EQ(errors[1].readPos.m_Offset, 9);
}

} // namespace
