#include "vqs/vqsafewrite.h"

#include "vqs/vqsfileopen.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no link).
bool followLinks(std::string path, std::string& target)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (n < 0)
            return false;
        const std::string link(buffer, static_cast<size_t>(n));
        if (link[0] == '/') {
            path = link;
        } else {
            const size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    errno = ELOOP;
    return false;
}

bool writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Closes fd and keeps the errno of the failure that came first.
bool finish(int fd, bool ok)
{
    const int error = errno;
    const bool closed = close(fd) == 0;
    if (!ok)
        errno = error;
    return ok && closed;
}

// The file is cut only once its new content is in: the new size is reserved first, so that a full
// disk or a size limit fails before the first byte and leaves the old content whole.
bool writeInPlace(const std::string& path, const std::string& bytes)
{
    // The target's links were followed already, or were not to be followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const off_t size = static_cast<off_t>(bytes.size());
    if (const int refused = size == 0 ? 0 : posix_fallocate(fd, 0, size); refused != 0) {
        errno = refused;
        return finish(fd, false);
    }
    return finish(fd, writeAll(fd, bytes.data(), bytes.size()) && ftruncate(fd, size) == 0 && fsync(fd) == 0);
}

// The mode a newly created file gets; the umask is read without changing it, which other
// threads could notice.
mode_t defaultFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 0644;
}

constexpr size_t bufferSize = 64 * 1024;

} // namespace

VqReplacingFile::~VqReplacingFile()
{
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (!temp.empty())
        unlink(temp.c_str());
    errno = error;
}

bool VqReplacingFile::open(const std::string& path, VqLinkAtName link)
{
    if (link == VqLinkAtName::replaced) {
        target = path;
    } else {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            // A device or a pipe cannot be renamed over, and takes what it gets as it comes; a FIFO
            // without a reader fails at once instead of holding the caller until one comes.
            fd = Omrel::VQS::openDescriptorWithoutWaiting(wxString(path.c_str(), *wxConvFileName), "wb",
                                                          Omrel::VQS::VqsFileKinds::anyNow);
            direct = fd >= 0;
            return direct;
        }
        if (!followLinks(path, target))
            return false;
    }
    // What stands at a name to be replaced counts only as a regular file of its own.
    struct stat existing {};
    const bool exists = link == VqLinkAtName::replaced
                            ? lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                            : stat(target.c_str(), &existing) == 0;
    if (exists && access(target.c_str(), W_OK) != 0)
        return false;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    temp = folder + "." + base + ".XXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        temp.clear();
        if (exists)
            inPlaceTarget = target;
        errno = error;
        return false;
    }
    if (fchmod(fd, exists ? existing.st_mode & 07777 : defaultFileMode()) != 0)
        return false;
    if (exists && fchown(fd, existing.st_uid, existing.st_gid) != 0)
        errno = 0; // another owner cannot always be kept; the content matters more
    return true;
}

bool VqReplacingFile::fail()
{
    if (failure == 0)
        failure = errno != 0 ? errno : EIO;
    errno = failure;
    return false;
}

bool VqReplacingFile::flush()
{
    const bool written = writeAll(fd, buffer.data(), buffer.size());
    buffer.clear();
    return written || fail();
}

bool VqReplacingFile::write(const char* data, size_t size)
{
    if (fd < 0) {
        errno = EBADF;
        return fail();
    }
    if (failure != 0)
        return fail();
    if (buffer.size() + size > bufferSize && !flush())
        return false;
    if (size >= bufferSize)
        return writeAll(fd, data, size) || fail();
    buffer.append(data, size);
    return true;
}

bool VqReplacingFile::commit()
{
    if (fd < 0) {
        errno = EBADF;
        return fail();
    }
    // A device or a pipe has nothing to make durable, and refuses fsync.
    bool ok = failure == 0 && flush() && (direct || fsync(fd) == 0 || fail());
    const int closed = close(fd);
    fd = -1;
    if (ok && closed != 0)
        ok = fail();
    if (ok && !direct && rename(temp.c_str(), target.c_str()) != 0)
        ok = fail();
    if (ok)
        temp.clear();
    else
        errno = failure;
    return ok;
}

bool writeFileReplacing(const std::string& path, const std::string& bytes, VqLinkAtName link)
{
    VqReplacingFile file;
    if (file.open(path, link))
        return file.write(bytes.data(), bytes.size()) && file.commit();
    return !file.inPlaceOnly().empty() && writeInPlace(file.inPlaceOnly(), bytes);
}
