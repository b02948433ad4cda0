/*
 * Hands one job at a time to a worker thread and takes the results back. busy, guarded by
 * jobMutex, is the handover: start fills in the request and sets it, the worker analyses, stores
 * the results and clears it. The worker uses the parser, script name and results only while busy
 * is set, callers change them only while it is clear. Callers take resultsMutex before jobMutex;
 * the worker must never take resultsMutex, because terminate waits for it while holding that lock.
 * init comes before the first start.
 */
#include "ide/analysethread.h"

#include "omrellib/_debug.h"
#include "omrellib/_exception.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqs/vqserrorbase.h"
#include "vqs/vqsinput.h"
#include "vqs/vqsparser.h"
#include "vqs/vqsscriptthread.h"
#include "vqs/vqsvalueimp.h"

#include <boost/format.hpp>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

wxDEFINE_EVENT(VQ_ANALYSE_END_EVT, wxThreadEvent);

AnalyseThread analyseThread;

namespace {

// The copy includes the terminating zero and belongs to the caller, who frees it with delete[].
wchar_t* copyText(const wchar_t* text)
{
    const size_t length = std::wcslen(text);
    wchar_t* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

// Lists the states that allow a job, so a state added later is refused until it is named here.
bool acceptsJobs(VqRunnerBase::State state)
{
    switch (state) {
    case VqRunnerBase::stInited:
    case VqRunnerBase::stProjectSet:
    case VqRunnerBase::stConnectedIdle:
    case VqRunnerBase::stBreak:
    case VqRunnerBase::stRecordingReady:
        return true;
    default:
        return false;
    }
}

} // namespace

AnalyseThread::AnalyseThread() : randomSource([] { return std::rand(); }), collector([] { vqsComplexValueManager.GC(); })
{
}

AnalyseThread::~AnalyseThread() { shutdown(); }

void AnalyseThread::init()
{
    inputStream = new VqsInputStream;
    parser = new VqsParser(&errorObserver);
    DBG_TRACE(L"Analyse: creating thread");
    // The script thread's stack: deep nesting ends in the engine's limits here too, not in a crash.
    boost::thread::attributes attributes;
    attributes.set_stack_size(vqsScriptStackSize);
    thread = new boost::thread(attributes, [this] { doThreadFunc(); });
    DBG_TRACE(L"Analyse: thread created.");
    // Can follow the thread's creation because the worker touches results only once start has set
    // busy.
    results = new Results;
}

bool AnalyseThread::start(const wchar_t* name, int caretPos)
{
    // A script that a stop left running may wake and go on in the engine at any moment: no job beside it.
    if (!thread || !runner || !acceptsJobs(runner->getState()) || runner->scriptThread.leftRunning())
        return false;
    boost::lock_guard<boost::recursive_mutex> resultsLock(resultsMutex);
    // Blocks until the previous job has let go of scriptName, results and the parser, which are
    // changed next. It locks resultsMutex again, which is why that mutex is recursive.
    terminate();
    delete[] scriptName;
    // The worker reads the name after this call has returned, so the caller's text cannot be used
    // directly.
    scriptName = copyText(name);
    results->m_CaretPos = caretPos;
    results->m_FileName = name;
    errorObserver.m_Errors.clear();
    // Undoes the efTerminate that terminate has just set, even when no job was running.
    parser->setExecFlag(VqsParser::efRun);
    {
        boost::lock_guard<boost::mutex> jobLock(jobMutex);
        // Set under the lock, so that the worker cannot miss the notification between testing busy
        // and starting to wait.
        busy = true;
    }
    jobCondition.notify_one();
    return true;
}

void AnalyseThread::terminate()
{
    if (!thread)
        return;
    boost::lock_guard<boost::recursive_mutex> resultsLock(resultsMutex);
    if (isBusy())
        DBG_TRACE(L"AnalyseThread: terminating previous job.");
    parser->setExecFlag(VqsParser::efTerminate);
    wait();
}

void AnalyseThread::wait()
{
    boost::unique_lock<boost::mutex> jobLock(jobMutex);
    while (busy)
        jobCondition.wait(jobLock);
}

// Holding resultsMutex keeps another thread's start from slipping in between the test and the
// return. The same object serves each job, and before init the result is null.
AnalyseThread::Results* AnalyseThread::getResults()
{
    boost::lock_guard<boost::recursive_mutex> resultsLock(resultsMutex);
    return isBusy() ? nullptr : results;
}

bool AnalyseThread::isBusy()
{
    boost::lock_guard<boost::mutex> jobLock(jobMutex);
    return busy;
}

// Can be called again, as the destructor does after an explicit shutdown, since each pointer is
// null once freed.
void AnalyseThread::shutdown()
{
    if (thread) {
        terminate();
        // Wakes the worker from its wait for a job, which is an interruption point in Boost. The
        // join must come before the deletes below, as the worker uses those objects.
        thread->interrupt();
        thread->join();
        delete thread;
        thread = nullptr;
    }
    delete[] scriptName;
    scriptName = nullptr;
    delete results;
    results = nullptr;
    delete parser;
    parser = nullptr;
    delete inputStream;
    inputStream = nullptr;
}

void AnalyseThread::setEndHandler(wxEvtHandler* handler, int id)
{
    std::lock_guard handlerLock(handlerMutex);
    endHandler = handler;
    endEventId = id;
}

void AnalyseThread::setRandomSource(std::function<int()> source)
{
    std::lock_guard handlerLock(handlerMutex);
    randomSource = std::move(source);
}

void AnalyseThread::setCollector(std::function<void()> collect)
{
    std::lock_guard handlerLock(handlerMutex);
    collector = std::move(collect);
}

void AnalyseThread::doThreadFunc()
{
    DBG_TRACE(L"AnalyseThread started");
    try {
        for (;;) {
            if (boost::this_thread::interruption_requested())
                return;
            DBG_TRACE(L"AnalyseThread: waiting for analyse job");
            {
                boost::unique_lock<boost::mutex> jobLock(jobMutex);
                // Testing busy before waiting picks up a job that was started while the worker was
                // still posting or collecting.
                while (!busy)
                    jobCondition.wait(jobLock);
            }
            DBG_TRACE(L"AnalyseThread: starting analysis");
            try {
                doAnalyse();
            } catch (const VqsTerminateException&) {
                DBG_TRACE(L"Analysis terminated.");
                // A terminated job posts no event and triggers no collection. Other failures fall
                // through to postEnd, so the handler still learns that the job is over.
                continue;
            } catch (const Omrel::Exceptions::ExceptionBase& e) {
                DBG_TRACE(L"Analysis finished with exception: %ls", e.message.c_str());
            } catch (const std::exception& e) {
                const std::string text = (boost::format("Analysis finished with std::exception: %1%") % e.what()).str();
                DBG_TRACE(L"%ls", wxString(text).ToStdWstring().c_str());
            }
            postEnd();
            collectNowAndThen();
        }
    } catch (const boost::thread_interrupted&) {
        DBG_TRACE(L"AnalyseThread interrupted");
    }
}

// A failure is kept until the end, so that the errors are stored, the parser is released and busy
// is cleared first; otherwise wait would block for good.
void AnalyseThread::doAnalyse()
{
    std::exception_ptr failure;
    try {
        inputStream->setFileName(scriptName);
        parser->setInput(inputStream);
        errorObserver.m_Errors.clear();
        parser->clearVars();
        if (runner && runner->projectProvider) {
            const VqProject* project = runner->projectProvider->project;
            parser->setIncludePath(project ? project->dir.ToStdWstring() : std::wstring());
        }
        resetResultFields();
        parser->analyse(*results);
    } catch (const Omrel::Exceptions::ExceptionBase&) {
        failure = std::current_exception();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    results->scriptName = scriptName;
    results->errors = errorObserver.m_Errors;
    inputStream->setFileName(L"");
    parser->clearVars();
    parser->setInput(nullptr);
    {
        boost::lock_guard<boost::mutex> jobLock(jobMutex);
        // From here on a caller may read the results or start the next job, so nothing shared may
        // be touched below. The end event is posted later still, and its handler can get null from
        // getResults if a new job has begun by then.
        busy = false;
    }
    jobCondition.notify_one();
    if (failure)
        std::rethrow_exception(failure);
}

// The results object is reused, so values of the previous job would otherwise show through. The
// caret and file name stay, because start has already set them for this job.
void AnalyseThread::resetResultFields()
{
    results->m_MemberList = false;
    results->m_HasCallTip = false;
    results->m_ResultKind = 0;
    results->m_StepPositions.clear();
    results->m_AutoComplete.clear();
    results->m_CallTip.clear();
    results->m_CallTipHighlightStart = 0;
    results->m_CallTipDescription.clear();
}

void AnalyseThread::postEnd()
{
    std::lock_guard handlerLock(handlerMutex);
    // The queue takes ownership of the event, and the handler runs later, outside this lock.
    if (endHandler)
        wxQueueEvent(endHandler, new wxThreadEvent(VQ_ANALYSE_END_EVT, endEventId));
}

void AnalyseThread::collectNowAndThen()
{
    std::function<void()> collect;
    {
        std::lock_guard handlerLock(handlerMutex);
        // A draw of 20 collects, a draw of 7 does not. The source is called under handlerMutex, so
        // it must not call the setters that take that lock.
        if (randomSource() % 10 != 0)
            return;
        // Copied so that the collection runs without the lock and does not hold up setEndHandler
        // or postEnd's other users.
        collect = collector;
    }
    collect();
}
