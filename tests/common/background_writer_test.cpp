// The writer that a reader which does not read never holds: FIFOs with and without a reader, a full
// device, descriptors shared with others, and the deadline after which the rest is given up.
#include "vqbackgroundwriter.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

using std::chrono::steady_clock;

// Numbered lines, so that a gap or a change of order shows; far more than a pipe holds.
std::string manyLines(size_t size = 4 << 20)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// Reads until the last writer has gone, or until size bytes came.
std::string readAll(int descriptor, size_t size = std::string::npos)
{
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[65536];
    while (text.size() < size) {
        const ssize_t n = read(descriptor, buffer, std::min(sizeof buffer, size - text.size()));
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

class BackgroundWriterFifo : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); }
    void TearDown() override
    {
        if (reader >= 0)
            close(reader);
    }
    // A reader that has the FIFO open and reads nothing until the test says so.
    void openReader() { reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    std::unique_ptr<VqBackgroundWriter> create() { return VqBackgroundWriter::create(wxString(fifo.string())); }

    TempDir dir;
    std::filesystem::path fifo = dir / "o.fifo";
    int reader = -1;
};

} // namespace

TEST_F(BackgroundWriterFifo, WithoutAReaderItFailsAtOnce)
{
    errno = 0;
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(VqBackgroundWriter::create(wxString(dir.path.string())), nullptr);
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(BackgroundWriterFifo, AReaderThatReadsLaterGetsEverythingInOrder)
{
    openReader();
    const auto writer = create();
    ASSERT_NE(writer, nullptr);
    const std::string text = manyLines();
    // The writes come back although nothing is read yet.
    for (size_t at = 0; at < text.size(); at += 1000)
        writer->write(std::string_view(text).substr(at, 1000));
    std::string got;
    std::thread drain([&] { got = readAll(reader); });
    EXPECT_TRUE(writer->close(std::nullopt));
    drain.join();
    EXPECT_TRUE(got == text) << got.size() << " of " << text.size() << " bytes";
}

TEST_F(BackgroundWriterFifo, AReaderThatNeverReadsIsGivenUpAtTheDeadlineWithoutAGap)
{
    openReader();
    const auto writer = create();
    ASSERT_NE(writer, nullptr);
    const std::string text = manyLines();
    writer->write(text);
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(200);
    EXPECT_FALSE(writer->flush(deadline));
    EXPECT_TRUE(writer->timedOut());
    EXPECT_EQ(writer->error(), 0);
    writer->write("after the gap\n");
    EXPECT_FALSE(writer->close(deadline));
    const std::string got = readAll(reader);
    EXPECT_FALSE(got.empty());
    EXPECT_LT(got.size(), text.size());
    EXPECT_TRUE(text.compare(0, got.size(), got) == 0);
}

// However late the writer's thread runs, what the reader takes at once is not given up.
TEST_F(BackgroundWriterFifo, APassedDeadlineStillWritesWhatTheReaderTakesAtOnce)
{
    openReader();
    const auto writer = create();
    ASSERT_NE(writer, nullptr);
    const auto passed = steady_clock::now() - std::chrono::seconds(1);
    writer->write("banner\n");
    EXPECT_TRUE(writer->flush(passed));
    writer->write("last line\n");
    EXPECT_TRUE(writer->close(passed));
    EXPECT_FALSE(writer->timedOut());
    EXPECT_EQ(readAll(reader), "banner\nlast line\n");
}

// The write fails instead of the signal ending the program.
TEST_F(BackgroundWriterFifo, AReaderThatWentAwayGivesBrokenPipe)
{
    openReader();
    const auto writer = create();
    ASSERT_NE(writer, nullptr);
    writer->write("read\n");
    ASSERT_TRUE(writer->flush(std::nullopt));
    close(reader);
    reader = -1;
    writer->write("not read\n");
    EXPECT_FALSE(writer->flush(std::nullopt));
    EXPECT_EQ(writer->error(), EPIPE);
    EXPECT_FALSE(writer->timedOut());
    EXPECT_FALSE(writer->close(std::nullopt));
}

TEST(BackgroundWriter, AFullDeviceFailsAndDropsTheRest)
{
    const auto writer = VqBackgroundWriter::create(wxS("/dev/full"));
    ASSERT_NE(writer, nullptr);
    writer->write("banner\n");
    EXPECT_FALSE(writer->flush(std::nullopt));
    EXPECT_EQ(writer->error(), ENOSPC);
    writer->write("more\n");
    EXPECT_FALSE(writer->close(std::nullopt));
    EXPECT_EQ(writer->error(), ENOSPC);
}

// Standard output may be a pipe or a socket that other processes share: its flags stay as they
// were, it stays open, and a reader that never reads still does not hold the close past its deadline.
TEST(BackgroundWriter, ABorrowedDescriptorIsGivenUpAtTheDeadlineAndLeftAsItWas)
{
    for (const bool socket : {false, true}) {
        int ends[2];
        ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : pipe2(ends, O_CLOEXEC), 0);
        const int readEnd = ends[0];
        const int writeEnd = ends[1];
        const int flags = fcntl(writeEnd, F_GETFL);
        const std::string text = manyLines();
        {
            const auto writer = VqBackgroundWriter::borrow(writeEnd);
            ASSERT_NE(writer, nullptr);
            writer->write(text);
            EXPECT_FALSE(writer->close(steady_clock::now() + std::chrono::milliseconds(200))) << socket;
            EXPECT_TRUE(writer->timedOut()) << socket;
        }
        EXPECT_EQ(fcntl(writeEnd, F_GETFL), flags) << socket;
        ASSERT_EQ(::write(writeEnd, "", 0), 0) << socket;
        close(writeEnd);
        const std::string got = readAll(readEnd);
        close(readEnd);
        EXPECT_LT(got.size(), text.size()) << socket;
        EXPECT_TRUE(text.compare(0, got.size(), got) == 0) << socket;

        // Read as it comes, the same descriptor gets everything.
        ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : pipe2(ends, O_CLOEXEC), 0);
        std::string all;
        std::thread drain([&] { all = readAll(ends[0], text.size()); });
        {
            const auto writer = VqBackgroundWriter::borrow(ends[1]);
            ASSERT_NE(writer, nullptr);
            for (size_t at = 0; at < text.size(); at += 1000)
                writer->write(std::string_view(text).substr(at, 1000));
            EXPECT_TRUE(writer->close(std::nullopt)) << socket;
        }
        drain.join();
        EXPECT_TRUE(all == text) << socket << ": " << all.size() << " of " << text.size() << " bytes";
        close(ends[0]);
        close(ends[1]);
    }
}

// The application under test writes to the same standard output: a pipe that stops taking bytes gets
// whole lines, so that its lines fall between ours and never inside one.
TEST_F(BackgroundWriterFifo, AFullPipeIsLeftHoldingWholeLines)
{
    std::string line(1499, 'x');
    line += '\n';
    std::string threeLines;
    for (int i = 0; i < 3; ++i)
        threeLines += line;
    for (const bool borrowed : {true, false}) {
        int ends[2] = {-1, -1};
        if (borrowed)
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        else
            openReader();
        const int readEnd = borrowed ? ends[0] : reader;
        // One page: the third line no longer fits behind the first two.
        ASSERT_EQ(fcntl(readEnd, F_SETPIPE_SZ, 4096), 4096);
        {
            const auto writer = borrowed ? VqBackgroundWriter::borrow(ends[1]) : create();
            ASSERT_NE(writer, nullptr);
            writer->write(threeLines);
            EXPECT_FALSE(writer->close(steady_clock::now() + std::chrono::milliseconds(200))) << borrowed;
        }
        if (borrowed)
            close(ends[1]);
        EXPECT_EQ(readAll(readEnd).size(), 2 * line.size()) << borrowed;
        close(readEnd);
        if (!borrowed)
            reader = -1;
    }
}
