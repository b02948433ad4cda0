#include "vqs/vqsprocfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace Omrel::VQS::procfs {

namespace {

// A path built in place: "/proc", or "/proc/<pid>" and what follows.
class ProcPath {
public:
    ProcPath() { text("/proc"); }
    explicit ProcPath(pid_t pid) { text("/proc/").number(static_cast<uint64_t>(pid)); }

    ProcPath& text(const char* s)
    {
        while (*s && length + 1 < sizeof buffer)
            buffer[length++] = *s++;
        buffer[length] = '\0';
        return *this;
    }
    ProcPath& number(uint64_t n)
    {
        char digits[24];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0 && length + 1 < sizeof buffer)
            buffer[length++] = digits[--count];
        buffer[length] = '\0';
        return *this;
    }
    const char* c_str() const { return buffer; }

private:
    char buffer[96];
    size_t length = 0;
};

int openForReading(const ProcPath& path, int flags = 0)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t readSome(int fd, char* buffer, size_t size)
{
    ssize_t got;
    do
        got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

// Reads what fits, up to the end of the file; the count read, -1 when it cannot be opened.
ssize_t readFile(const ProcPath& path, char* buffer, size_t size)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return -1;
    size_t total = 0;
    for (ssize_t got; total < size && (got = readSome(fd, buffer + total, size - total)) > 0;)
        total += static_cast<size_t>(got);
    ::close(fd);
    return static_cast<ssize_t>(total);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The numbered entries of a folder, each handed to visit: processes in /proc, threads in a task folder.
void forEachNumberedEntry(const ProcPath& folder, PidVisitor visit, void* context)
{
    const int fd = openForReading(folder, O_DIRECTORY);
    if (fd < 0)
        return;
    alignas(8) char entries[4096];
    for (ssize_t got; (got = getdents64(fd, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            pid_t pid = 0;
            const char* name = entry->d_name;
            for (; isDigit(*name); ++name)
                pid = pid * 10 + (*name - '0');
            if (*name == '\0' && pid > 0)
                visit(pid, context);
        }
    }
    ::close(fd);
}

struct ChildWalk {
    pid_t pid;
    PidVisitor visit;
    void* context;
};

// The children file of one thread: pids separated by blanks, read in pieces.
void visitThreadChildren(pid_t thread, void* walkContext)
{
    const auto& walk = *static_cast<const ChildWalk*>(walkContext);
    ProcPath path(walk.pid);
    path.text("/task/").number(static_cast<uint64_t>(thread)).text("/children");
    const int fd = openForReading(path);
    if (fd < 0)
        return;
    char buffer[1024];
    pid_t child = 0;
    for (ssize_t got; (got = readSome(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            if (isDigit(buffer[i])) {
                child = child * 10 + (buffer[i] - '0');
            } else if (child > 0) {
                walk.visit(child, walk.context);
                child = 0;
            }
        }
    }
    if (child > 0)
        walk.visit(child, walk.context);
    ::close(fd);
}

// A process's or a thread's stat file.
bool readStatFile(const ProcPath& path, ProcStat& stat)
{
    char line[1024];
    const ssize_t got = readFile(path, line, sizeof line - 1);
    if (got <= 0)
        return false;
    // The command name, in parentheses, may hold anything: the fields follow its last ')'.
    ssize_t at = got;
    while (at > 0 && line[at - 1] != ')')
        --at;
    if (at == 0)
        return false;
    // Fields from the third (state) on: state, parent, group, ..., the flags are the 9th, the start
    // the 22nd, the start of the code the 26th, the end of the environment the 51st.
    int field = 3;
    uint64_t value = 0;
    bool inNumber = false;
    stat = ProcStat();
    for (; at < got && field <= 51; ++at) {
        const char c = line[at];
        if (c == ' ' || c == '\n') {
            if (inNumber) {
                if (field == 4)
                    stat.parent = static_cast<pid_t>(value);
                else if (field == 5)
                    stat.group = static_cast<pid_t>(value);
                else if (field == 9)
                    stat.flags = value;
                else if (field == 22)
                    stat.start = value;
                else if (field == 26)
                    stat.codeStart = value;
                else if (field == 51)
                    stat.environmentEnd = value;
                ++field;
            }
            inNumber = false;
            value = 0;
        } else if (field == 3) {
            stat.state = c;
            inNumber = true;
        } else {
            inNumber = true;
            if (isDigit(c))
                value = value * 10 + static_cast<uint64_t>(c - '0');
        }
    }
    return stat.state != 0 && field > 22;
}

struct StopCheck {
    pid_t pid;
    bool stopped;
};

void checkThreadStopped(pid_t thread, void* context)
{
    auto& check = *static_cast<StopCheck*>(context);
    ProcPath path(check.pid);
    path.text("/task/").number(static_cast<uint64_t>(thread)).text("/stat");
    ProcStat stat;
    if (check.stopped && readStatFile(path, stat) && stat.living() && !stat.exiting() && stat.state != 'T' &&
        stat.state != 't')
        check.stopped = false;
}

} // namespace

bool readStat(pid_t pid, ProcStat& stat)
{
    ProcPath path(pid);
    return readStatFile(path.text("/stat"), stat);
}

bool isStopped(pid_t pid, uint64_t start)
{
    ProcStat stat;
    if (!readStat(pid, stat) || stat.start != start || !stat.living())
        return true;
    StopCheck check{pid, true};
    ProcPath tasks(pid);
    forEachNumberedEntry(tasks.text("/task"), &checkThreadStopped, &check);
    return check.stopped;
}

TreeMark readTreeMark(pid_t pid, const ProcStat& seen, pid_t owner, uint32_t& mark)
{
    ProcPath path(pid);
    const int fd = openForReading(path.text("/environ"));
    if (fd < 0)
        return TreeMark::absent;
    // Entries end with a NUL; the one of our variable is copied out as it passes.
    constexpr size_t nameLength = sizeof treeMarkVariable - 1;
    char value[512];
    size_t valueLength = 0;
    size_t matched = 0;       // characters of "NAME=" matched at the start of this entry
    bool atEntryStart = true; // still comparing this entry's name
    bool inValue = false;
    bool found = false;
    bool readAny = false;
    char buffer[2048];
    for (ssize_t got; !found && (got = readSome(fd, buffer, sizeof buffer)) > 0;) {
        readAny = true;
        for (ssize_t i = 0; i < got && !found; ++i) {
            const char c = buffer[i];
            if (inValue) {
                if (c == '\0')
                    found = true;
                else if (valueLength < sizeof value)
                    value[valueLength++] = c;
            } else if (c == '\0') {
                atEntryStart = true;
                matched = 0;
            } else if (atEntryStart) {
                if (matched < nameLength && c == treeMarkVariable[matched]) {
                    ++matched;
                } else if (matched == nameLength && c == '=') {
                    inValue = true;
                } else {
                    atEntryStart = false;
                }
            }
        }
    }
    ::close(fd);
    if (!readAny) {
        // An empty environment, or none to read while an exec replaces the program: a read begun
        // before the exec finds the old program's memory gone, one during it the new one's not set
        // up yet. Only the same program, in place before and after the read, had an empty one.
        ProcStat after;
        const bool same = readStat(pid, after) && after.start == seen.start && after.living();
        return same && !after.sameProgramAs(seen) ? TreeMark::unsettled : TreeMark::absent;
    }
    if (!inValue)
        return TreeMark::absent;
    // Elements "<pid>.<mark>" separated by '/'.
    for (size_t at = 0; at < valueLength;) {
        uint64_t numbers[2] = {0, 0};
        int index = 0;
        bool valid = true;
        for (; at < valueLength && value[at] != '/'; ++at) {
            const char c = value[at];
            if (c == '.' && index == 0)
                index = 1;
            else if (isDigit(c) && numbers[index] <= UINT32_MAX)
                numbers[index] = numbers[index] * 10 + static_cast<uint64_t>(c - '0');
            else
                valid = false;
        }
        ++at;
        if (valid && index == 1 && numbers[0] == static_cast<uint64_t>(owner) && numbers[1] > 0 &&
            numbers[1] <= UINT32_MAX) {
            mark = static_cast<uint32_t>(numbers[1]);
            return TreeMark::carried;
        }
    }
    return TreeMark::absent;
}

void forEachProcess(PidVisitor visit, void* context)
{
    forEachNumberedEntry(ProcPath(), visit, context);
}

void forEachChild(pid_t pid, PidVisitor visit, void* context)
{
    ChildWalk walk{pid, visit, context};
    ProcPath tasks(pid);
    forEachNumberedEntry(tasks.text("/task"), &visitThreadChildren, &walk);
}

} // namespace Omrel::VQS::procfs
