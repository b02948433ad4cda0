#pragma once
// One thread with the script stack that runs jobs one after another, as the runner's script thread
// and the editor's analysis thread run the interpreter. It lives as long as the process, so that
// the regular-expression engine's data of that thread lives once, not once per input.

#include <boost/thread/thread.hpp>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace fuzz {

class ScriptStackWorker {
public:
    static ScriptStackWorker& instance();

    ScriptStackWorker();
    ~ScriptStackWorker();
    ScriptStackWorker(const ScriptStackWorker&) = delete;
    ScriptStackWorker& operator=(const ScriptStackWorker&) = delete;

    // Runs the job and waits for its end; what it throws is thrown again here.
    void run(const std::function<void()>& job);
    // The same; when the job still runs after `limit`, calls `stop` once (on this thread) and waits on.
    void run(const std::function<void()>& job, std::chrono::milliseconds limit, const std::function<void()>& stop);

private:
    // Gives the job to the thread; the answer holds the lock.
    std::unique_lock<std::mutex> hand(const std::function<void()>& job);
    // Waits for the job's end and throws again what it threw.
    void finish(std::unique_lock<std::mutex>& lock);
    void loop();

    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* pending = nullptr;
    bool done = false;
    bool quit = false;
    std::exception_ptr failure;
    boost::thread thread;
};

} // namespace fuzz
