/*
 * Builds each trace statement as one line in memory and writes it to a log file, or discards it.
 * startTraceSeq puts the prefix into the tracer's line buffer, doTrace adds the text and ends the
 * statement, and only then does writeLine send the line to the file. Both calls go through
 * _curDebugTracer, which startLog points at the file tracer and dbgTraceStop at the null tracer.
 * Threads share the buffer, the descriptor and that pointer, so dbgCriticalSection must be held
 * from startTraceSeq to the end of doTrace.
 */
#include "omrellib/_debug.h"

#include "omrellib/_utf8.h"
#include "omrellib/_wformat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <ratio>

namespace Omrel::Debug {

// Constant initialisation makes the lock, the null tracer and the pointer usable by static
// initialisers of other files, whatever order those run in.
constinit RecursiveCriticalSection dbgCriticalSection;
constinit NullDebugTracer nullDebugTracer;
constinit DebugTracer* _curDebugTracer = &nullDebugTracer;

// A pointer rather than a map object, since a unit in another file may be constructed first;
// checkInit creates the map on demand.
std::map<const std::wstring*, DbgTraceUnit*>* DbgTraceUnit::units = nullptr;
bool DbgTraceUnit::inited = false;

uint64_t CpuTime::_cpuSpeedHz = 0;
uint32_t CpuTime::_cpuSpeedKhz = 0;
uint32_t CpuTime::_cpuSpeedMhz = 0;

} // namespace Omrel::Debug

DBG_UNIT_REGISTER()

namespace Omrel::Debug {

namespace {

constexpr const char* implementationExtension = ".cpp";

uint64_t millisecondClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Drops the directory and a trailing ".cpp" only, so "src/a.cpp" at 12 gives "a,12" while
// "src/a.h" gives "a.h,12". A null path leaves just ",12".
std::string sourceField(const char* sourcePath, int line)
{
    std::string path = sourcePath ? sourcePath : "";
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, implementationExtension) == 0)
        name.erase(dot);
    return name + "," + std::to_string(line);
}

uint32_t currentThreadId()
{
    // Keeps the low 32 bits of the pthread handle, which is not the kernel's thread id. The prefix
    // prints at least four hex digits, and more when the value needs them.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(pthread_self())));
}

// One title line, a complete trace statement of this file.
void titleLine(int line, const std::wstring& text)
{
    // The lock is recursive, so this also works under startLog, which already holds it.
    std::lock_guard<RecursiveCriticalSection> lock(dbgCriticalSection);
    startTraceSeq(__FILE__, line);
    doTrace(text);
}

} // namespace

void DebugTracer::tracef(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    vtracef(format, args);
    va_end(args);
}

// An interval of 2500 prints as "|  2500 | ", and 250000 as "|000250*| ". A source field longer
// than 22 characters is not cut but pushes the later columns right.
std::string formatLinePrefix(int hour, int minute, int second, const char* sourcePath, int line,
                             uint32_t threadId, uint64_t intervalMicros)
{
    const std::string source = sourceField(sourcePath, line);
    char buffer[256];
    if (intervalMicros <= 99999)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %-22s %04X |%6d | ", hour, minute, second,
                      source.c_str(), threadId, static_cast<int>(intervalMicros));
    else
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %-22s %04X |%06d*| ", hour, minute, second,
                      source.c_str(), threadId, static_cast<int>(intervalMicros / 1000));
    return buffer;
}

LogToFileTracer _logToFileTracer;

LogToFileTracer::~LogToFileTracer() { close(); }

void LogToFileTracer::close()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // An unfinished statement is dropped, so it cannot run into the first line of the next file.
    line.clear();
}

// With HOME set to "/home/u", "~/a.log" becomes "/home/u/a.log". The stored name is absolute where
// possible, so a later resume finds the same file even if the working directory has changed. An
// empty name makes open do nothing.
void LogToFileTracer::setFileName(const wchar_t* path)
{
    std::wstring text = path ? path : L"";
    if (!text.empty() && text[0] == L'~') {
        const char* home = std::getenv("HOME");
        text = fromUtf8(home ? home : "") + text.substr(1);
    }
    if (text.empty()) {
        fileName.clear();
        return;
    }
    // Through UTF-8: the standard library converts wide names in the "C" locale, which holds ASCII only.
    const std::filesystem::path given(toUtf8(text));
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    fileName = fromUtf8((ec ? given : absolute).lexically_normal().string());
}

void LogToFileTracer::open(bool append)
{
    // Closing first means that every failure below leaves fd at -1, the state in which trace calls
    // drop their text.
    close();
    if (fileName.empty())
        return;
    // Only a regular file is written: a pipe or a device at the log's name could hold a line, and
    // every thread that traces after it, under the trace lock. Opening one never waits for a reader.
    // The processes a program starts do not inherit the log.
    const int opened = ::open(toUtf8(fileName).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : O_TRUNC),
                              0666);
    if (opened < 0)
        return;
    struct stat status {};
    // The check is made on the open descriptor, not on the name, so the file examined is the very
    // one written to.
    if (fstat(opened, &status) == 0 && S_ISREG(status.st_mode))
        fd = opened;
    else
        ::close(opened);
}

void LogToFileTracer::setFile(const wchar_t* path)
{
    setFileName(path);
    open(false);
}

void LogToFileTracer::appendFile(const wchar_t* path)
{
    setFileName(path);
    open(true);
}

void LogToFileTracer::write(const std::wstring& text)
{
    if (fd >= 0)
        line += toUtf8(text);
}

// What a full disk or the file-size limit cut off is taken back: the log never ends in half a line.
void LogToFileTracer::writeLine()
{
    // Tracing may sit between a failed call and the code that reads its errno, so the writes here
    // must not change it.
    const int savedErrno = errno;
    size_t done = 0;
    while (done < line.size()) {
        // A write may take only part of the line, so the loop goes on from done. An interrupted
        // call is repeated; any other error, or zero bytes, ends the loop.
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written == 0 || errno != EINTR)
            break;
    }
    if (done != 0 && done < line.size()) {
        // The offset is where the written part ended, also when appending.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end >= static_cast<off_t>(done))
            static_cast<void>(ftruncate(fd, end - static_cast<off_t>(done)));
    }
    line.clear();
    errno = savedErrno;
}

void LogToFileTracer::startTraceSeq(const char* sourcePath, int sourceLine)
{
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);

    // Counter ticks divided by ticks per microsecond give microseconds: 5000000 ns / 1000 = 5000.
    // The fallback divisor avoids dividing by zero before CpuTime has been set up.
    const uint64_t current = CpuTime::readCounter() / (CpuTime::_cpuSpeedMhz ? CpuTime::_cpuSpeedMhz : 1);
    // Measured from the previous line of any thread; the first line shows 0.
    const uint64_t interval = previousLineMicros == 0 ? 0 : current - previousLineMicros;
    previousLineMicros = current;

    line += formatLinePrefix(local.tm_hour, local.tm_min, local.tm_sec, sourcePath, sourceLine, currentThreadId(),
                             interval);
}

void LogToFileTracer::trace(const wchar_t* text) { write(text ? text : L""); }

void LogToFileTracer::vtracef(const wchar_t* format, va_list args)
{
    // The text is formatted only when a file is open, which spares the work for lines that would
    // be dropped.
    if (fd >= 0)
        write(vformatWide(format, args));
}

void LogToFileTracer::endTraceSeq()
{
    if (fd < 0)
        return;
    line += '\n';
    writeLine();
}

void LogToFileTracer::suspendCloseLogFiles() { close(); }

void LogToFileTracer::resumeOpenLogFiles()
{
    // Appending keeps the lines written before the suspend. A log that is already open is left as
    // it is.
    if (fd < 0)
        open(true);
}

void LogToFileTracer::dumpTitle()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm t{};
    localtime_r(&seconds, &t);
    titleLine(__LINE__, std::wstring(71, L'='));
    titleLine(__LINE__, formatWide(L"Started log to file at %04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900,
                                   t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
    titleLine(__LINE__, formatWide(L"CPU Speed %d Khz", static_cast<int>(CpuTime::_cpuSpeedKhz)));
    titleLine(__LINE__, std::wstring(72, L'='));
    titleLine(__LINE__, std::wstring());
}

void startTraceSeq(const char* sourcePath, int line) { _curDebugTracer->startTraceSeq(sourcePath, line); }

void doTrace(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    _curDebugTracer->vtracef(format, args);
    va_end(args);
    _curDebugTracer->endTraceSeq();
}

void doTrace(const char* format, ...)
{
    // Only the format is widened; the arguments are passed on as given, and a null format counts
    // as empty.
    const std::wstring wide = fromLatin1(format ? format : "");
    va_list args;
    va_start(args, format);
    _curDebugTracer->vtracef(wide.c_str(), args);
    va_end(args);
    _curDebugTracer->endTraceSeq();
}

void doTrace(const std::wstring& text)
{
    // Goes through trace, not vtracef, so a percent sign in the text stays literal. The text ends
    // at its first null character.
    _curDebugTracer->trace(text.c_str());
    _curDebugTracer->endTraceSeq();
}

void doTrace(const boost::wformat& f)
{
    _curDebugTracer->trace(f.str().c_str());
    _curDebugTracer->endTraceSeq();
}

namespace {

void startLog(const std::wstring& path, bool append)
{
    std::lock_guard<RecursiveCriticalSection> lock(dbgCriticalSection);
    if (append)
        _logToFileTracer.appendFile(path.c_str());
    else
        _logToFileTracer.setFile(path.c_str());
    // Must come before dumpTitle, whose lines go through the current tracer. The switch happens
    // even if the file did not open; lines are then dropped.
    _curDebugTracer = &_logToFileTracer;
    _logToFileTracer.dumpTitle();
}

} // namespace

void dbgTraceToTextFile(const std::wstring& path) { startLog(path, false); }

void dbgTraceAppendToTextFile(const std::wstring& path) { startLog(path, true); }

void dbgTraceStop()
{
    std::lock_guard<RecursiveCriticalSection> lock(dbgCriticalSection);
    _logToFileTracer.close();
    _curDebugTracer = &nullDebugTracer;
}

void dbgTraceSuspendLog()
{
    std::lock_guard<RecursiveCriticalSection> lock(dbgCriticalSection);
    _logToFileTracer.suspendCloseLogFiles();
}

void dbgTraceResumeLog()
{
    std::lock_guard<RecursiveCriticalSection> lock(dbgCriticalSection);
    _logToFileTracer.resumeOpenLogFiles();
}

DbgTraceUnit::DbgTraceUnit(const char* sourcePath, DbgProfilerBlockInfo** profilerBlocks)
    : profilerBlocks(profilerBlocks)
{
    checkInit();
    // The map size before insertion numbers the units from 0 in order of construction.
    index = static_cast<int>(units->size());
    std::string path = sourcePath ? sourcePath : "";
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.erase(dot);
    name = fromLatin1(file);
    // The map holds addresses inside this object, so a unit must stay where it was constructed.
    units->emplace(&name, this);
}

void DbgTraceUnit::checkInit()
{
    if (inited)
        return;
    units = new std::map<const std::wstring*, DbgTraceUnit*>;
    inited = true;
    std::atexit(&DbgTraceUnit::destroyUnitsMap);
}

void DbgTraceUnit::destroyUnitsMap()
{
    // Frees the map only; the units belong to whoever declared them.
    delete units;
    units = nullptr;
    inited = false;
}

uint64_t CpuTime::readCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t CpuTime::messureCpuSpeed()
{
    const uint64_t start = millisecondClock();
    // Waits for a millisecond to begin, so that the measurement starts at a tick and not somewhere
    // inside one.
    while (millisecondClock() == start) {
    }
    const uint64_t c = millisecondClock();
    const uint64_t t0 = readCounter();
    uint64_t w;
    while ((w = millisecondClock()) == c) {
    }
    const uint64_t t1 = readCounter();
    // 1000000 ticks in 1 ms give 1000000000 per second. Dividing by w - c keeps the rate right
    // when the thread was held up for several milliseconds.
    return (t1 - t0) * 1000 / (w - c);
}

CpuTime::CpuTime()
{
    // A nonzero rate means an earlier object has filled in the shared values.
    if (_cpuSpeedMhz != 0)
        return;
    // The counter reads the steady clock in nanoseconds: measuring its rate against the millisecond
    // clock would only find that rate again, after a busy wait at every program start.
    _cpuSpeedHz = std::nano::den;
    _cpuSpeedKhz = static_cast<uint32_t>(_cpuSpeedHz / 1000);
    _cpuSpeedMhz = static_cast<uint32_t>(_cpuSpeedHz / 1000000);
}

namespace {
// Exists only for its constructor, which sets the rates during static initialisation.
CpuTime cpuTimeCalibration;
}

} // namespace Omrel::Debug
