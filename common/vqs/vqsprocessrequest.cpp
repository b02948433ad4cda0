/*
 * Carries a process start or attach from a script's thread to the registered handler and blocks
 * until the answer is in. Both requests allocate a record, post it through one shared template and
 * come back with the record's mutex still held, so they copy the answer out, unlock and only then
 * delete. If the stop test throws, that last part is skipped and the record stays behind for the
 * handler.
 */
#include "vqs/vqsprocessrequest.h"

#include "omrellib/_debug.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprocesslaunch.h"
#include "vqs/vqsstopcheck.h"

#include <atomic>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

wxDEFINE_EVENT(VQ_PROCESS_EXECUTE, VqProcessRequestEvent);
wxDEFINE_EVENT(VQ_ATTACH_PROCESS, VqProcessRequestEvent);

namespace {

std::atomic<wxEvtHandler*> requestHandler{nullptr};

// Waits for the handler's answer with the record's mutex held; between slices the script's stop
// test may throw. Loops on `done`, so a spurious wake-up is no answer.
template <class Record>
void waitForAnswer(Record& record, VqsParserBase* parser)
{
    while (!record.done) {
        // The wait gives up the mutex, which lets the handler in. `done` is tested again after a
        // timeout, so an answer that came just as the slice ran out is taken rather than dropped
        // for a stop.
        if (record.condition.WaitTimeout(50) != wxCOND_NO_ERROR && !record.done)
            checkStop(parser);
    }
}

// Posts the record and waits; on a stop marks it canceled and hands it to the handler.
template <class Record, class Trace>
void postAndWait(wxEventType type, Record* record, VqsParserBase* parser, wxEvtHandler* handler,
                 Trace traceInterrupted)
{
    auto* event = new VqProcessRequestEvent(type, 1, record);
    // Locked before the event is queued: a handler that runs at once blocks here until the wait
    // releases the mutex, so its signal cannot come before anyone waits.
    record->mutex.Lock();
    handler->QueueEvent(event);
    try {
        waitForAnswer(*record, parser);
    } catch (...) {
        traceInterrupted();
        // Set under the mutex while `done` is still false, so the handler sees either a live
        // request or a canceled one. After the unlock the record belongs to the handler and must
        // not be touched.
        record->canceled = true;
        record->mutex.Unlock();
        throw;
    }
}

} // namespace

void setProcessRequestHandler(wxEvtHandler* handler)
{
    requestHandler = handler;
}

wxEvtHandler* getProcessRequestHandler()
{
    return requestHandler;
}

std::optional<TreeRoot> requestProcessExecute(VqsParserBase* parser, const std::vector<std::wstring>& args,
                                          wxProcess* process)
{
    wxEvtHandler* handler = requestHandler;
    // An empty optional means nobody could be asked, unlike a tree with leader 0, where the start
    // was tried and failed.
    if (!handler)
        return std::nullopt;
    auto* record = new VqProcessExecuteData(args, process);
    const std::wstring command = joinedArgs(args);
    DBG_TRACE(boost::wformat(L"Process AddPendingEvent ExecuteProcess - command=%1%") % command);
    postAndWait(VQ_PROCESS_EXECUTE, record, parser, handler, [&] {
        DBG_TRACE(boost::wformat(L"Process executing interrupted command=%1%") % command);
    });
    const TreeRoot started = record->started;
    DBG_TRACE(boost::wformat(L"Process AddPendingEvent handled, command=%1% res=%2%") % command % started.leader);
    record->mutex.Unlock();
    delete record;
    return started;
}

std::optional<bool> requestAttachProcess(VqsParserBase* parser, long pid, wxProcess* process)
{
    wxEvtHandler* handler = requestHandler;
    if (!handler)
        return std::nullopt;
    auto* record = new VqAttachProcessData(pid, process);
    DBG_TRACE(L"Process AddPendingEvent AttachProcess - pid=%d", static_cast<int>(pid));
    postAndWait(VQ_ATTACH_PROCESS, record, parser, handler,
                [&] { DBG_TRACE(L"Process attach interrupted  pid=%d", static_cast<int>(pid)); });
    const bool result = record->result;
    DBG_TRACE(L"Process AddPendingEvent handled, pid=%d, result=%d", static_cast<int>(pid), result ? 1 : 0);
    record->mutex.Unlock();
    delete record;
    return result;
}

} // namespace Omrel::VQS
