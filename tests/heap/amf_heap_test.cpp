// Values encoded into agent messages: the work counted in heap bytes.

#include "heap_use.h"

#include "vqagentcmd.h"
#include "vqmessage.h"

#include <gtest/gtest.h>

#include <string>

using Omrel::VQS::VqsValue;

// Regression: a string was copied three times in its wide form on its way into a message, so the
// class files sent to each connecting application, up to tens of megabytes of text, took hundreds
// of megabytes more than their text.
TEST(AmfHeap, ALongStringIsCopiedAtMostOnceInItsWideFormToBeSent)
{
    const size_t length = 1 << 20;
    const VqsValue text(std::wstring(length, L'x'));
    const HeapUse use = heapUseOf([&] { const VqMessage message(acCustomClassList, text); });
    // One wide copy (the table of strings sent) and a few of its UTF-8 bytes.
    EXPECT_LT(use.peak, length * sizeof(wchar_t) + 4 * length);
}
