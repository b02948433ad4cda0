/*
 * Tests the messages of a run and the containers that carry them. A message gets its type, text,
 * time and position from one of several constructors, and a position in a source is turned into a
 * zero-based line and column. The queue links messages through their next field and passes them as
 * raw pointers from producing threads to a consumer, which owns what it pops. Type names are
 * converted both ways, with an exception for an unknown one.
 */
#include "vqusrmsg.h"

#include "omrellib/_exception.h"
#include "support/event_loop.h"
#include "vqs/vqslexerpos.h"
#include "vqs/vqssourceprovider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

TEST(UserMessageType, NamesBothWays)
{
    struct Case {
        UsrMsgType type;
        const wchar_t* name;
    } cases[] = {{umtInfo, L"Info"},   {umtAction, L"Action"},   {umtVerification, L"Verification"},
                 {umtTrace, L"Trace"}, {umtWarning, L"Warning"}, {umtError, L"Error"}};
    for (const Case& c : cases) {
        EXPECT_EQ(umt2Str(c.type), c.name);
        EXPECT_EQ(str2Umt(c.name), c.type);
    }
    // Types that only mark a stage of the run have no name, and asking for it gives an empty text
    // instead of an exception.
    EXPECT_EQ(umt2Str(umtStartScript), L"");
    EXPECT_EQ(umt2Str(umtEndProject), L"");
}

TEST(UserMessageType, UnknownNameThrowsWithTheText)
{
    try {
        // Names are matched with their case: "Info" is known, "info" is not.
        str2Umt(L"info");
        FAIL();
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        EXPECT_EQ(e.message, L"Invalid message type info");
    }
}

TEST(UserMessage, WithoutPositionOrNode)
{
    VqUserMessage message(umtWarning, 1, L"careful", nullptr, VqProjectNode());
    EXPECT_EQ(message.line, -1);
    EXPECT_EQ(message.col, -1);
    EXPECT_TRUE(message.fileName.empty());
    EXPECT_TRUE(message.hierarchyPath.empty());
    EXPECT_FALSE(message.scriptFile.IsOk());
    EXPECT_EQ(message.code, 1);
}

TEST(UserMessage, PositionGivesFileZeroBasedLineAndColumn)
{
    const std::wstring file = L"/scripts/message_position.vqs";
    Omrel::VQS::vqsSourceProvider.overrideFileContent(file, L"var a;\r\n  verify(a);\n");
    const Omrel::VQS::VqsLexerPosUnmanaged pos(10, file);
    VqUserMessage message(umtError, 0, L"failed", &pos, VqProjectNode());
    EXPECT_EQ(message.fileName, file);
    EXPECT_EQ(message.line, 1);
    EXPECT_EQ(message.col, 2);
    // The provider is shared by the whole program, so the content is taken out again before other
    // tests run.
    Omrel::VQS::vqsSourceProvider.discardFileContent(file);
}

TEST(UserMessage, ReadingConstructorKeepsTheReportLine)
{
    const Omrel::DateTime::GDateTime time(2009, 6, 1, 10, 0, 1, 0);
    VqUserMessage message(umtError, L"bad", time, L"a.vqs", 7);
    EXPECT_EQ(message.line, 7);
    // A column is not passed here, and it becomes 0, unlike the -1 of a message without any
    // position.
    EXPECT_EQ(message.col, 0);
    EXPECT_EQ(message.code, 0);
    EXPECT_EQ(message.time.dayNumber, time.dayNumber);
}

TEST(UserMessage, CopyIsUnlinked)
{
    VqUserMessageQueue queue;
    auto* first = new VqUserMessage;
    first->text = L"one";
    first->hierarchyPath = L"//G//a.vqs";
    first->scriptFile = wxFileName(L"/p/a.vqs");
    queue.push(first);
    // The second push gives first a successor, so the copy's null next is not merely taken over
    // from it.
    queue.push(new VqUserMessage);
    std::unique_ptr<VqUserMessage> copy(first->copy());
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->text, L"one");
    EXPECT_EQ(copy->scriptFile.GetFullPath(), L"/p/a.vqs");
    EXPECT_EQ(copy->hierarchyPath, L"//G//a.vqs");
}

TEST(UserMessageQueue, PushTellsWhetherTheQueueWasFilled)
{
    VqUserMessageQueue queue;
    EXPECT_EQ(queue.pop(), nullptr);
    // The answer tells whether messages were waiting before this push: false for the first, true
    // for the second.
    EXPECT_FALSE(queue.push(new VqUserMessage));
    EXPECT_TRUE(queue.push(new VqUserMessage));
    EXPECT_EQ(queue.count, 2);
    queue.clear();
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_FALSE(queue.push(new VqUserMessage));
}

TEST(UserMessageQueue, TwoProducersLoseNothingAndKeepTheirOrder)
{
    VqUserMessageQueue queue;
    constexpr int perProducer = 20000;
    auto produce = [&](int producer) {
        for (int i = 0; i < perProducer; ++i) {
            auto* message = new VqUserMessage;
            // The code names the producer and the line counts its messages, so the consumer can
            // check the order of each producer by itself. How the two interleave is left open.
            message->code = producer;
            message->line = i;
            queue.push(message);
        }
    };
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    int next[2] = {0, 0};
    int received = 0;
    // A lost message would otherwise keep this loop waiting for ever.
    waitUntil(
        [&] {
            // Taking all that is there before the condition is judged keeps the queue from piling
            // up between two looks.
            while (std::unique_ptr<VqUserMessage> message{queue.pop()}) {
                EXPECT_EQ(message->next, nullptr);
                EXPECT_EQ(message->line, next[message->code]++);
                ++received;
            }
            return received == 2 * perProducer;
        },
        std::chrono::seconds(60));
    a.join();
    b.join();
    EXPECT_EQ(received, 2 * perProducer);
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(queue.count, 0);
}

TEST(UserMessageList, SaveWithoutAWriterFails)
{
    VqUserMessageList list;
    EXPECT_FALSE(list.save(nullptr));
}
