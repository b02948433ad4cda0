// Files that could hold a script for ever: a FIFO waits for its other end, a device never ends.
// The whole-file functions refuse both, FileStream refuses FIFOs, and reads without a known end
// give way to a stop.

#include "stream_fixture.h"
#include "support/event_loop.h"
#include "vqs/vqscsvstream.h"
#include "vqs/vqsglobal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Omrel::VQS;
using namespace std::chrono_literals;

namespace {

class FileWaitTest : public StreamTest {
protected:
    FileWaitTest()
    {
        registerClassesOnce();
        mkfifo(fifo().c_str(), 0600);
    }
    std::filesystem::path fifo() const { return path("fifo"); }
    VqsValue global(const wchar_t* function, const VqsValueVector& args, VqsParserBase* by = nullptr)
    {
        return globalObject.callMethod(by ? by : &parser, function, args);
    }

    // Runs the call on a thread of its own; whether it ended within a generous time. One that waits
    // on the FIFO is let go by opening both ends, so that a failure never hangs the test.
    bool endsWithoutHelp(const std::function<void()>& call)
    {
        std::atomic<bool> done = false;
        std::thread caller([&] {
            call();
            done = true;
        });
        const bool ended = waitUntil([&] { return done.load(); });
        const int reader = ended ? -1 : ::open(fifo().c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ended ? -1 : ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK);
        caller.join();
        for (const int fd : {reader, writer})
            if (fd >= 0)
                ::close(fd);
        return ended;
    }

    VqsValue globalObject = vqsGlobalClass.constructorFunc();
};

TEST_F(FileWaitTest, WholeFileReadsRefuseWhatIsNotARegularFile)
{
    for (const std::string& name : {fifo().string(), std::string("/dev/null"), dir.path.string()}) {
        VqsValue read = L"not called";
        EXPECT_TRUE(endsWithoutHelp([&] { read = global(L"fileGetContents", {wxString(name).ToStdWstring()}); }))
            << name;
        EXPECT_EQ(read.getType(), vtBool) << name;
        EXPECT_FALSE(read.toBool()) << name;
    }
}

TEST_F(FileWaitTest, WholeFileWritesGoToFilesAndDevicesButNeverWaitForAFifo)
{
    VqsValue written = L"not called";
    EXPECT_TRUE(endsWithoutHelp([&] { written = global(L"filePutContents", {fifo().wstring(), L"x"}); }));
    EXPECT_EQ(written.getType(), vtBool);
    EXPECT_FALSE(written.toBool());
    EXPECT_TRUE(global(L"filePutContents", {L"/dev/null", L"x"}).toBool());
    EXPECT_FALSE(global(L"filePutContents", {L"/dev/full", L"x"}).toBool());
}

TEST_F(FileWaitTest, FileStreamRefusesAFifoInEveryModeAndReadsADevice)
{
    for (const wchar_t* mode : {L"read", L"write", L"append", L"update"}) {
        VqsValue stream = newFileStream();
        std::wstring error = L"not called";
        EXPECT_TRUE(endsWithoutHelp([&] { error = errorOf(stream, L"open", {fifo().wstring(), mode}); }));
        EXPECT_EQ(error, L"Error: Could not open specified file");
        EXPECT_EQ(call(stream, L"getPosition").toNumber(), -1);
    }
    VqsValue zero = newFileStream();
    call(zero, L"open", {L"/dev/zero", L"read"});
    EXPECT_EQ(call(zero, L"readInt").toNumber(), 0);
}

TEST_F(FileWaitTest, ReadsFromADeviceGiveWayToAStop)
{
    StoppableParser stopped;
    stopped.stop = true;
    VqsValue zero = newFileStream();
    call(zero, L"open", {L"/dev/zero", L"read"});
    // Regression: a hundred million bytes were read and decoded whatever the stop said.
    EXPECT_THROW(zero.callMethod(&stopped, L"readMultibyte", {1e8, L"iso-8859-1"}), VqsTerminateException);
    EXPECT_EQ(stopped.checksAfterStop, 1);
    // A short read needs no stop test.
    EXPECT_EQ(zero.callMethod(&stopped, L"readMultibyte", {3, L"iso-8859-1"}).toString(nullptr), L"");
}

TEST_F(FileWaitTest, ALongCsvRecordGivesWayToAStop)
{
    // A device gives a record without end; a long one in a file shows the same without hanging a failure.
    writeBytes("long.csv", std::string(200000, 'x'));
    VqsValue file = openFile("long.csv", L"read");
    VqsValue csv = vqsCSVStreamClass.constructorFunc().callMethod(&parser, L"CSVStream", {file});
    StoppableParser stopped;
    stopped.stop = true;
    EXPECT_THROW(csv.callMethod(&stopped, L"readLine", {}), VqsTerminateException);
    call(file, L"setPosition", {0});
    EXPECT_EQ(call(csv, L"readLine").getProperty(nullptr, L"0").toString(nullptr).size(), 200000u);
}

} // namespace
