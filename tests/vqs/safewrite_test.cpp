// Replacing a file whole: the old content stays until the new one is complete.
#include "vqs/vqsafewrite.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

int entries(const fs::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

} // namespace

TEST(ReplacingFile, UncommittedContentLeavesTheOldFile)
{
    TempDir tmp;
    std::ofstream(tmp / "f.txt") << "old";
    {
        VqReplacingFile file;
        ASSERT_TRUE(file.open((tmp / "f.txt").string()));
        ASSERT_TRUE(file.write("new", 3));
    }
    EXPECT_EQ(readFile(tmp / "f.txt"), "old");
    EXPECT_EQ(entries(tmp.path), 1);
}

TEST(ReplacingFile, FailedWriteKeepsTheOldFile)
{
    TempDir tmp;
    std::ofstream(tmp / "f.txt") << "old";
    const std::string big(200 * 1024, 'x');
    const int status = runWithFileSizeLimit(100 * 1024, [&] {
        VqReplacingFile file;
        if (!file.open((tmp / "f.txt").string()))
            return 10;
        // The failure may come with the write or only with the commit's flush.
        const bool written = file.write(big.data(), big.size());
        if (file.commit() || (written && file.error() == 0))
            return 11;
        return file.error() == EFBIG && errno == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(tmp / "f.txt"), "old");
    EXPECT_EQ(entries(tmp.path), 1);
}

// Regression: a target that is no regular file (a device for root, here a pipe) was replaced by
// a regular file renamed over it.
TEST(ReplacingFile, PipeIsWrittenIntoNotReplaced)
{
    TempDir tmp;
    const fs::path pipe = tmp / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(writeFileReplacing(pipe.string(), "through"));
    char buffer[16] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(buffer), "through");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(tmp.path), 1);

    // With nobody to read it, the write fails at once instead of waiting for a reader.
    errno = 0;
    EXPECT_FALSE(writeFileReplacing(pipe.string(), "nobody reads"));
    EXPECT_EQ(errno, ENXIO);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A name whose link is to be replaced takes the new file whatever stood there; nothing is written
// through a link or into a pipe, and a regular file's permission bits are kept.
TEST(ReplacingFile, ReplacingTheNameWritesThroughNothing)
{
    TempDir tmp;
    std::ofstream(tmp / "elsewhere.txt") << "kept";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::perms perms;
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(tmp / "elsewhere.txt", at); },
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(tmp / "nothing.txt", at); },
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {"a file of its own", [](const fs::path& at) {
             std::ofstream(at) << "old";
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
         },
         fs::perms::owner_read | fs::perms::owner_write},
    };
    const mode_t umaskBefore = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path name = tmp / "own.xml";
        fs::remove(name);
        c.make(name);
        EXPECT_TRUE(writeFileReplacing(name.string(), "new", VqLinkAtName::replaced));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        EXPECT_EQ(readFile(name), "new");
        EXPECT_EQ(fs::status(name).permissions(), c.perms);
        EXPECT_EQ(readFile(tmp / "elsewhere.txt"), "kept");
        EXPECT_FALSE(fs::exists(tmp / "nothing.txt"));
        EXPECT_EQ(entries(tmp.path), 2);
    }
    umask(umaskBefore);
}

namespace {

// A file whose folder takes no temporary file beside it, for root too: its name leaves no room for
// the temporary name's additions within the system's limit on a name's length.
fs::path fileRewrittenInPlace(const TempDir& tmp, const std::string& content)
{
    const fs::path file = tmp / std::string(250, 'n');
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

} // namespace

TEST(ReplacingFile, FolderWithoutRoomForATemporaryFileIsWrittenInPlace)
{
    struct Case {
        const char* what;
        std::string old;
        std::string written;
    };
    const Case cases[] = {
        {"longer", "old", std::string(100 * 1024, 'x')},
        {"shorter", std::string(100 * 1024, 'o'), "new"},
        {"empty", "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path file = fileRewrittenInPlace(tmp, c.old);
        VqReplacingFile probe;
        ASSERT_FALSE(probe.open(file.string()));
        ASSERT_EQ(probe.inPlaceOnly(), file.string());
        EXPECT_TRUE(writeFileReplacing(file.string(), c.written));
        const std::string read = readFile(file);
        EXPECT_EQ(read.size(), c.written.size());
        EXPECT_TRUE(read == c.written);
        EXPECT_EQ(entries(tmp.path), 1);
    }
}

// Regression: rewritten in place, the file was emptied before its new content was written, so a
// full disk left it cut.
TEST(ReplacingFile, InPlaceContentThatFindsNoRoomLeavesTheOldFileWhole)
{
    for (const size_t oldSize : {size_t(3), size_t(60 * 1024)}) {
        SCOPED_TRACE(oldSize);
        TempDir tmp;
        const std::string old(oldSize, 'o');
        const fs::path file = fileRewrittenInPlace(tmp, old);
        const std::string big(200 * 1024, 'x');
        const int status = runWithFileSizeLimit(100 * 1024, [&] {
            errno = 0;
            if (writeFileReplacing(file.string(), big))
                return 10;
            return errno == EFBIG ? 0 : 11;
        });
        EXPECT_EQ(status, 0);
        const std::string read = readFile(file);
        EXPECT_EQ(read.size(), old.size());
        EXPECT_TRUE(read == old) << read.substr(0, 16);
        EXPECT_EQ(entries(tmp.path), 1);
    }
}
