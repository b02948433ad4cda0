// The texts made from an analysis result: the completion list and the call tip's wrapped description.

#include "ide/analysetext.h"

#include <gtest/gtest.h>

namespace {

using Omrel::VQS::VqsAutoCompleteItem;
using Omrel::VQS::VqsAutoCompleteKey;
using Omrel::VQS::VqsAutoCompleteMap;

TEST(CompletionListText, EntriesInCaseBlindOrderWithTheirImagesEachEndingInABlank)
{
    VqsAutoCompleteMap items;
    items.insert(VqsAutoCompleteKey(L"beta"), VqsAutoCompleteItem{VqsAutoCompleteItem::method});
    items.insert(VqsAutoCompleteKey(L"Alpha"), VqsAutoCompleteItem{VqsAutoCompleteItem::property});
    items.insert(VqsAutoCompleteKey(L"gamma"), VqsAutoCompleteItem{VqsAutoCompleteItem::applicationMethod});
    items.insert(VqsAutoCompleteKey(L"Zed"), VqsAutoCompleteItem{7});
    EXPECT_EQ(completionListText(items), wxString("Alpha?1 beta?2 gamma?3 Zed "));
    EXPECT_EQ(completionListText(VqsAutoCompleteMap()), wxString());
}

TEST(WrapText, BreaksAtTheLastBlankPastTheWidthAndStopsAfterMaxLines)
{
    const struct {
        const char* text;
        int width;
        int maxLines;
        const char* wrapped;
    } cases[] = {
        {"abc def", 10, 2, "abc def"},
        {"aaaa bbbb cccc dddd", 10, 3, "aaaa bbbb\ncccc dddd"},
        {"aaaa bbbb cccc dddd", 4, 2, "aaaa\nbbbb"},
        // A line feed ends a line; the long second line is cut at its last blank before the width.
        {"first\nsecond line that is far too long", 10, 2, "first\nsecond"},
        {"ab\ncd", 10, 1, "ab"},
        {"ab\ncd", 10, 3, "ab\ncd"},
        // A word longer than the width stays whole; a blank at the very start is no break.
        {"abcdefghijklmnop qr", 5, 2, "abcdefghijklmnop\nqr"},
        {" abcdefgh", 3, 2, " abcdefgh"},
        {"", 5, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapText(c.text, c.width, c.maxLines), wxString(c.wrapped)) << c.text << " / " << c.width;
}

} // namespace
