#pragma once
// The trace log: one file per program, one line per trace statement, written by every thread.
//
// A line reads "HH:MM:SS <source,line padded to 22> <thread hex> |<interval µs>| <text>";
// intervals of 100000 µs or more are shown in whole milliseconds, zero-padded and marked "*".
// Each source file registers one trace unit (DBG_UNIT_REGISTER()) and traces with DBG_TRACE(...).
// Only a regular file takes the log: at a name that leads to anything else, lines are dropped, as
// they are when the log cannot be opened. A line goes into the file whole or not at all: one that
// does not fit (a full disk, the file-size limit) is dropped.

#include <boost/format.hpp>
#include <pthread.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace Omrel::Debug {

// Re-entrant lock usable from the first static initialiser to the last static destructor.
class RecursiveCriticalSection {
public:
    constexpr RecursiveCriticalSection() = default;
    RecursiveCriticalSection(const RecursiveCriticalSection&) = delete;
    RecursiveCriticalSection& operator=(const RecursiveCriticalSection&) = delete;
    void lock() { pthread_mutex_lock(&mutex); }
    void unlock() { pthread_mutex_unlock(&mutex); }

private:
    pthread_mutex_t mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

extern RecursiveCriticalSection dbgCriticalSection;

class DebugTracer {
public:
    constexpr DebugTracer() = default;
    virtual ~DebugTracer() = default;
    virtual void startTraceSeq(const char* sourcePath, int line) = 0;
    virtual void trace(const wchar_t* text) = 0;
    virtual void tracef(const wchar_t* format, ...);
    virtual void vtracef(const wchar_t* format, va_list args) = 0;
    virtual void endTraceSeq() = 0;
    virtual void suspendCloseLogFiles() = 0;
    virtual void resumeOpenLogFiles() = 0;
};

class NullDebugTracer final : public DebugTracer {
public:
    constexpr NullDebugTracer() = default;
    void startTraceSeq(const char*, int) override {}
    void trace(const wchar_t*) override {}
    void vtracef(const wchar_t*, va_list) override {}
    void endTraceSeq() override {}
    void suspendCloseLogFiles() override {}
    void resumeOpenLogFiles() override {}
};

class LogToFileTracer final : public DebugTracer {
public:
    constexpr LogToFileTracer() = default;
    ~LogToFileTracer() override;
    LogToFileTracer(const LogToFileTracer&) = delete;
    LogToFileTracer& operator=(const LogToFileTracer&) = delete;

    void startTraceSeq(const char* sourcePath, int line) override;
    void trace(const wchar_t* text) override;
    void vtracef(const wchar_t* format, va_list args) override;
    void endTraceSeq() override;
    void suspendCloseLogFiles() override;
    void resumeOpenLogFiles() override;

    void setFileName(const wchar_t* path);
    void setFile(const wchar_t* path);
    void appendFile(const wchar_t* path);
    void dumpTitle();
    void close();
    bool isOpen() const { return fd >= 0; }
    const std::wstring& path() const { return fileName; }

private:
    void open(bool append);
    void write(const std::wstring& text);
    void writeLine();

    int fd = -1;
    std::string line; // the trace statement under way
    std::wstring fileName;
    uint64_t previousLineMicros = 0;
};

extern NullDebugTracer nullDebugTracer;
extern LogToFileTracer _logToFileTracer;
extern DebugTracer* _curDebugTracer;

struct DbgProfilerBlockInfo;

class DbgTraceUnit {
public:
    DbgTraceUnit(const char* sourcePath, DbgProfilerBlockInfo** profilerBlocks);
    DbgTraceUnit(const DbgTraceUnit&) = delete;
    DbgTraceUnit& operator=(const DbgTraceUnit&) = delete;

    std::wstring name;
    int index = 0;
    int level = 1;
    DbgProfilerBlockInfo** profilerBlocks = nullptr;

    // Keyed by the identity of a unit's name, so units of equally named files are all kept.
    static std::map<const std::wstring*, DbgTraceUnit*>* units;
    static bool inited;
    static void checkInit();
    static void destroyUnitsMap();
};

// Counter ticks behind the interval field, calibrated once against the millisecond clock.
class CpuTime {
public:
    CpuTime();
    static uint64_t messureCpuSpeed();
    static uint64_t readCounter();
    static uint64_t _cpuSpeedHz;
    static uint32_t _cpuSpeedKhz;
    static uint32_t _cpuSpeedMhz;
};

// The prefix of one line; exposed so that its exact layout can be checked.
std::string formatLinePrefix(int hour, int minute, int second, const char* sourcePath, int line,
                             uint32_t threadId, uint64_t intervalMicros);

void startTraceSeq(const char* sourcePath, int line);
void doTrace(const wchar_t* format, ...);
void doTrace(const char* format, ...);
void doTrace(const std::wstring& text);
void doTrace(const boost::wformat& f);

void dbgTraceToTextFile(const std::wstring& path);
void dbgTraceAppendToTextFile(const std::wstring& path);
void dbgTraceStop();
void dbgTraceSuspendLog();
void dbgTraceResumeLog();

// Holds the trace lock for one trace statement when its unit is enabled.
class DbgTraceGuard {
public:
    explicit DbgTraceGuard(const DbgTraceUnit& unit) : locked(unit.level > 0)
    {
        if (locked)
            dbgCriticalSection.lock();
    }
    ~DbgTraceGuard()
    {
        if (locked)
            dbgCriticalSection.unlock();
    }
    DbgTraceGuard(const DbgTraceGuard&) = delete;
    DbgTraceGuard& operator=(const DbgTraceGuard&) = delete;

private:
    bool locked;
};

} // namespace Omrel::Debug

#define DBG_UNIT_REGISTER() \
    namespace { ::Omrel::Debug::DbgTraceUnit dbgUnitRegister(__FILE__, nullptr); }

#define DBG_TRACE(...)                                                 \
    do {                                                               \
        ::Omrel::Debug::DbgTraceGuard dbgTraceGuard_(dbgUnitRegister); \
        ::Omrel::Debug::startTraceSeq(__FILE__, __LINE__);             \
        ::Omrel::Debug::doTrace(__VA_ARGS__);                          \
    } while (0)
