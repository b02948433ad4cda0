/*
 * Carries a job's exception across threads: the lambda stores it and the caller rethrows it after
 * the join, since one leaving the thread's function would end the process.
 */
#include "vqs/vqsscriptthread.h"

#include <boost/thread/thread.hpp>

#include <exception>

namespace Omrel::VQS {

void vqsRunOnScriptStack(const std::function<void()>& job)
{
    std::exception_ptr failure;
    boost::thread::attributes attributes;
    attributes.set_stack_size(vqsScriptStackSize);
    boost::thread thread(attributes, [&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Omrel::VQS
