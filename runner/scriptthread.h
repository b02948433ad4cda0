#pragma once
// Runs one script file at a time on a thread of its own with the interpreter's script stack. The
// main thread joins it when the script-end event arrives, when a run is stopped and at the end.

#include "vqs/vqslexerpos.h"

#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include <memory>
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

    // The body, on the new thread.
    int doEntry();
    void registerRuntimeError(std::wstring text, const Omrel::VQS::VqsLexerPosBase& pos);

private:
    boost::recursive_mutex mutex;  // guards file and thread between the main thread's calls
    std::wstring file;
    std::unique_ptr<boost::thread> thread;
};
