#pragma once
// Runs one script file at a time on a thread of its own with the interpreter's script stack. The
// main thread joins it when the script-end event arrives, when a run is stopped and at the end.

#include "vqs/vqslexerpos.h"
#include "vqs/vqsvalue.h"

#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class ScriptThread {
public:
    ScriptThread() = default;
    ~ScriptThread();
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

    bool start(const wchar_t* path);
    // True from start until the join, also after the body has returned.
    bool running();
    void wait();
    // Joins the thread if it ends within the limit; whether no thread runs any more.
    bool waitFor(std::chrono::milliseconds limit);
    // A stop that gave up on the thread leaves it to end on its own; the next start forgets it.
    void leaveRunning();
    // The thread a stop left to end on its own has not been joined yet.
    bool leftRunning();
    // Counts the starts: a thread's end event names the start it ran for, so that an event taken
    // after a later start is known as late.
    unsigned startNumber();

    // The body, on the new thread, for the given start.
    int doEntry(unsigned start);
    void registerRuntimeError(std::wstring text, const Omrel::VQS::VqsLexerPosBase& pos);
    // The end of a script that used up the memory, with the result it held.
    void registerOutOfMemory(Omrel::VQS::VqsValue& result) noexcept;

    // Whether the calling thread is running a script's statements: the script thread, from the
    // script's first statement until the interpreter leaves it.
    static bool statementsRunHere();

private:
    // The thread while it can still be joined, else null.
    boost::thread* joinable();
    // Lets go of the variables and the result, then makes fresh variables. What the freed Process
    // objects leave running, the runner ends once it has taken the script's end.
    void renewVars(Omrel::VQS::VqsValue& result);

    boost::recursive_mutex mutex;  // guards file, thread, starts and left between the threads' calls
    std::wstring file;
    std::unique_ptr<boost::thread> thread;
    unsigned starts = 0;
    bool left = false;
    // Set as the body's last act before its end event, so that a wait can give up in time.
    std::mutex endMutex;
    std::condition_variable bodyEnded;
    bool ended = false;
};
