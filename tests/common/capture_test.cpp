// A helper program whose answer the program waits for: its answer within the bounds; past either
// bound, or when the wait is given up, it is ended with everything it started, wherever that went;
// what a helper that answered left running is left alone.
#include "vqcapture.h"

#include "support/event_loop.h"
#include "support/marked_processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

constexpr CaptureBounds bounds{2s, 1000};

class Capture : public testing::Test {
protected:
    Capture() { setenv(testMarkVariable, mark.c_str(), 1); }
    ~Capture() override
    {
        killMarkedProcesses(mark);
        unsetenv(testMarkVariable);
    }
    // This process carries the mark too.
    size_t leftRunning() const { return markedProcesses(mark, getpid()).size(); }
    // What a helper left: shells between may still come and go.
    bool left(size_t count) const
    {
        return leftRunning() == count && markedRunning(mark, "sleep", getpid()) == count;
    }

    const std::string mark = uniqueTestMark();
};

struct Case {
    const char* name;
    const char* script;
    CaptureOutcome outcome;
    const char* output; // nullptr: the bound's worth of what it wrote
    size_t leftRunning;
};

const Case cases[] = {
    {"answers", "printf 'web.desktop\\n'", CaptureOutcome::answered, "web.desktop\n", 0},
    {"fails", "echo web.desktop; exit 3", CaptureOutcome::failed, "web.desktop\n", 0},
    {"writes without end", "exec yes web.desktop", CaptureOutcome::tooLong, nullptr, 0},
    {"never exits", "exec sleep 300", CaptureOutcome::timedOut, "", 0},
    {"answers and never exits", "echo web.desktop; exec sleep 300", CaptureOutcome::timedOut, "web.desktop\n", 0},
    // What it left holds its output open: the answer is complete when the helper exits.
    {"answers and leaves a child", "sleep 300 & echo web.desktop", CaptureOutcome::answered, "web.desktop\n", 1},
    {"answers and leaves a daemon", "setsid sh -c 'sleep 300 &'; echo web.desktop", CaptureOutcome::answered,
     "web.desktop\n", 1},
    {"starts a daemon and never exits", "setsid sh -c 'sleep 300 &'; exec sleep 300", CaptureOutcome::timedOut, "",
     0},
    {"a daemon of its writes without end", "setsid sh -c 'yes web.desktop &'; exec sleep 300",
     CaptureOutcome::tooLong, nullptr, 0},
    {"ignores the stop signals", "trap '' TERM INT HUP; sleep 300 & wait", CaptureOutcome::timedOut, "", 0},
};

// What "yes web.desktop" writes, as far as the bound takes it.
std::string endlessAnswer()
{
    std::string text;
    while (text.size() < bounds.output)
        text += "web.desktop\n";
    return text.substr(0, bounds.output);
}

TEST_F(Capture, WithinTheBoundsOrEndedWhole)
{
    for (const Case& c : cases) {
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runAndCapture({"sh", "-c", c.script}, output, bounds), c.outcome) << c.name;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(output, c.output ? std::string(c.output) : endlessAnswer()) << c.name;
        // Only waiting out the time bound takes it; the rest is the sanitizer build on a busy machine.
        EXPECT_LT(took, (c.outcome == CaptureOutcome::timedOut ? bounds.time : 0s) + 20s) << c.name;
        if (c.outcome == CaptureOutcome::timedOut) {
            EXPECT_GE(took, bounds.time) << c.name;
        }
        EXPECT_TRUE(waitUntil([&] { return left(c.leftRunning); })) << c.name << ": " << leftRunning();
        killMarkedProcesses(mark);
        ASSERT_TRUE(waitUntil([&] { return leftRunning() == 0; })) << c.name;
    }
}

// Each helper that ends at once is reaped by its starter, which takes its status, and by no one else.
TEST_F(Capture, HelpersThatEndAtOnceAnswerEachTime)
{
    for (int i = 0; i < 100; ++i) {
        std::string output;
        ASSERT_EQ(runAndCapture({"sh", "-c", "exit 0"}, output, {60s, 1000}), CaptureOutcome::answered) << i;
    }
}

TEST_F(Capture, AProgramThatCannotStartFails)
{
    std::string output = "left over";
    EXPECT_EQ(runAndCapture({"no-such-program-anywhere"}, output, bounds), CaptureOutcome::failed);
    EXPECT_EQ(output, "");
    EXPECT_EQ(runAndCapture({}, output, bounds), CaptureOutcome::failed);
}

TEST_F(Capture, AWaitGivenUpEndsTheHelperAtOnce)
{
    std::string output;
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runAndCapture({"sh", "-c", "setsid sh -c 'sleep 300 &'; exec sleep 300"}, output, {300s, 1000},
                            [&] { return ++asked == 3; }),
              CaptureOutcome::stopped);
    EXPECT_EQ(asked, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_TRUE(waitUntil([&] { return leftRunning() == 0; }));
}

} // namespace
