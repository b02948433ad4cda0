/*
 * Passes jobs to one long-lived thread and brings their outcome back. A single mutex guards the
 * job pointer, the flags and the exception, and one condition variable signals both ways: hand
 * posts a job, loop runs it unlocked, finish waits and rethrows. There is one slot, so callers
 * must take turns.
 */
#include "harness/script_stack_worker.h"

#include "vqs/vqsscriptthread.h"

namespace fuzz {

namespace {

boost::thread::attributes scriptStack()
{
    boost::thread::attributes attributes;
    attributes.set_stack_size(Omrel::VQS::vqsScriptStackSize);
    return attributes;
}

} // namespace

ScriptStackWorker& ScriptStackWorker::instance()
{
    static ScriptStackWorker worker;
    return worker;
}

ScriptStackWorker::ScriptStackWorker() : thread(scriptStack(), [this] { loop(); }) {}

ScriptStackWorker::~ScriptStackWorker()
{
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    changed.notify_all();
    thread.join();
}

std::unique_lock<std::mutex> ScriptStackWorker::hand(const std::function<void()>& job)
{
    std::unique_lock lock(mutex);
    // Only the address is kept, so the job must stay alive until done is set.
    pending = &job;
    done = false;
    failure = nullptr;
    changed.notify_all();
    return lock;
}

void ScriptStackWorker::finish(std::unique_lock<std::mutex>& lock)
{
    changed.wait(lock, [this] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

void ScriptStackWorker::run(const std::function<void()>& job)
{
    std::unique_lock lock = hand(job);
    finish(lock);
}

void ScriptStackWorker::run(const std::function<void()>& job, std::chrono::milliseconds limit,
                            const std::function<void()>& stop)
{
    std::unique_lock lock = hand(job);
    // False means the limit passed with the job unfinished. It may still end before stop is
    // called, so stop must cope with that.
    if (!changed.wait_for(lock, limit, [this] { return done; })) {
        // Not under the lock, which the worker needs to report its end.
        lock.unlock();
        stop();
        lock.lock();
    }
    finish(lock);
}

void ScriptStackWorker::loop()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return quit || pending; });
        if (quit)
            return;
        const std::function<void()>* job = pending;
        // Cleared before the job runs, or the next wait would start the same job again.
        pending = nullptr;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*job)();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure = thrown;
        done = true;
        changed.notify_all();
    }
}

} // namespace fuzz
