// Registered positions and the shifting rule that moves them with edits.
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vqstest;

namespace {

std::vector<int> offsets(const std::vector<std::unique_ptr<VqsLexerPos>>& positions)
{
    std::vector<int> out;
    for (const auto& p : positions)
        out.push_back(p->m_Offset);
    return out;
}

std::vector<std::unique_ptr<VqsLexerPos>> positionsAt(const std::wstring& file, std::initializer_list<int> at)
{
    std::vector<std::unique_ptr<VqsLexerPos>> out;
    for (int offset : at) {
        out.push_back(std::make_unique<VqsLexerPos>());
        out.back()->set(offset, file);
    }
    return out;
}

TEST(ShiftingRule, TheExample)
{
    const std::wstring file = cacheScript(L"abcdef");
    {
        auto refused = positionsAt(file, {1, 2, 4, 5});
        EXPECT_FALSE(vqsSourceProvider.contentChanged(file, 2, 4, L"XYZ"));
        EXPECT_EQ(offsets(refused), (std::vector<int>{1, 2, 4, 5}));
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"abcdef");
    }
    {
        auto applied = positionsAt(file, {1, 4, 5});
        ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 2, 4, L"XYZ"));
        EXPECT_EQ(offsets(applied), (std::vector<int>{1, 5, 6}));
        EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"abXYZef");
    }
    VqsLexerPosSet set;
    VqsLexerPos a, b, c;
    a.m_Offset = 1, b.m_Offset = 4, c.m_Offset = 5;
    set.add(&a), set.add(&b), set.add(&c);
    ASSERT_TRUE(set.adjust(4, 4, 2, true));
    EXPECT_EQ(a.m_Offset, 1);
    EXPECT_EQ(b.m_Offset, 6);
    EXPECT_EQ(c.m_Offset, 7);
    EXPECT_TRUE(VqsLexerPosSet().adjust(0, 5, 0, true));
}

TEST(ShiftingRule, EdgesOfTheRange)
{
    const std::wstring file = cacheScript(L"0123456789");
    auto p = positionsAt(file, {3});
    // A deletion ending exactly at a position moves it to the start of the range.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 1, 3, L""));
    EXPECT_EQ(p[0]->m_Offset, 1);
    // An insertion at the position moves it behind the inserted text.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 1, 1, L"ab"));
    EXPECT_EQ(p[0]->m_Offset, 3);
    // A range ending exactly at the position: it moves to fromPos + newLen.
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 0, 3, L"xyzw"));
    EXPECT_EQ(p[0]->m_Offset, 4);
    // A range starting at the position cuts into it.
    EXPECT_FALSE(vqsSourceProvider.contentChanged(file, 4, 5, L""));
    EXPECT_EQ(vqsSourceProvider.getFileContent(file, false), L"xyzw3456789");
}

TEST(ShiftingRule, RefusedCheckLeavesEveryPositionAlone)
{
    // The set is walked from its end: positions behind the range must not move before the refusal.
    VqsLexerPosSet set;
    VqsLexerPos inside, behind;
    inside.m_Offset = 2, behind.m_Offset = 9;
    set.add(&inside), set.add(&behind);
    EXPECT_FALSE(set.adjust(1, 3, 5, false));
    EXPECT_EQ(behind.m_Offset, 9);
    EXPECT_EQ(inside.m_Offset, 2);
}

TEST(LexerPos, RegistrationFollowsTheFileName)
{
    const std::wstring one = cacheScript(L"one"), two = cacheScript(L"two");
    {
        VqsLexerPos p;
        p.set(1, one);
        p.set(2, one); // same name: stays registered once
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(one));
        p.set(0, two);
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(one));
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(two));
        VqsLexerPos copy(p);
        VqsLexerPos assigned;
        assigned = copy;
        p.set(0, L""); // unregisters
        EXPECT_EQ(p.getFileName(), L"");
        EXPECT_EQ(assigned.getFileName(), two);
        EXPECT_FALSE(vqsSourceProvider.discardFileContent(two));
    }
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(two));
}

TEST(LexerPos, SameNameTwiceIsOneRegistration)
{
    const std::wstring file = cacheScript(L"abc");
    {
        VqsLexerPos p;
        p.set(1, file);
        p.set(2, file);
        // A second registration would survive the destructor's single removal.
    }
    EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
}

TEST(LexerPos, UnmanagedCopiesDoNotMove)
{
    const std::wstring file = cacheScript(L"abcdef");
    VqsLexerPos managed(VqsLexerPosBase(4, file));
    VqsLexerPosUnmanaged plain(managed);
    ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 0, 0, L"++"));
    EXPECT_EQ(managed.m_Offset, 6);
    EXPECT_EQ(plain.m_Offset, 4);
    EXPECT_EQ(plain.getFileName(), file);
}

TEST(LexerPos, PositionsLeavingInAnyOrderLeaveTheOthersMoving)
{
    // Oldest first (a script's functions going), newest first (scopes closing), and from the middle.
    const std::vector<std::vector<int>> removalOrders{{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const std::vector<int>& order : removalOrders) {
        const std::wstring file = cacheScript(L"0123456789");
        auto positions = positionsAt(file, {1, 3, 5, 7, 9});
        std::vector<int> expected{1, 3, 5, 7, 9};
        for (int index : order) {
            positions[index].reset();
            expected[index] = -1;
            // Every position still registered moves with an insertion at the start; the gone one
            // would crash the walk.
            ASSERT_TRUE(vqsSourceProvider.contentChanged(file, 0, 0, L"+"));
            for (size_t i = 0; i < positions.size(); ++i)
                if (positions[i]) {
                    ++expected[i];
                    EXPECT_EQ(positions[i]->m_Offset, expected[i]) << "removed " << index << ", position " << i;
                }
        }
        EXPECT_TRUE(vqsSourceProvider.discardFileContent(file));
    }
}

} // namespace

