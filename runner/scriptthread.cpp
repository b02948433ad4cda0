#include "runner/scriptthread.h"

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqs/vqslexer.h"
#include "vqs/vqsprocess.h"
#include "vqs/vqsscriptthread.h"
#include "vqs/vqssignals.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <new>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

ScriptThread::~ScriptThread()
{
    wait();
}

bool ScriptThread::start(const wchar_t* path)
{
    boost::lock_guard<boost::recursive_mutex> lock(mutex);
    DBG_ASSERT(thread==0 || !thread->joinable());
    file = path;
    ++starts;
    left = false;
    {
        std::lock_guard endLock(endMutex);
        ended = false;
    }
    boost::thread::attributes attributes;
    attributes.set_stack_size(vqsScriptStackSize);
    thread = std::make_unique<boost::thread>(attributes, [this, start = starts] { doEntry(start); });
    return thread != nullptr;
}

bool ScriptThread::running()
{
    return joinable() != nullptr;
}

void ScriptThread::wait()
{
    // Outside the lock, so that running() stays callable while the main thread waits.
    if (boost::thread* joining = joinable())
        joining->join();
}

bool ScriptThread::waitFor(std::chrono::milliseconds limit)
{
    boost::thread* joining = joinable();
    if (!joining)
        return true;
    {
        std::unique_lock lock(endMutex);
        if (!bodyEnded.wait_for(lock, limit, [this] { return ended; }))
            return false;
    }
    joining->join();
    return true;
}

void ScriptThread::leaveRunning()
{
    boost::lock_guard<boost::recursive_mutex> lock(mutex);
    left = true;
}

bool ScriptThread::leftRunning()
{
    boost::lock_guard<boost::recursive_mutex> lock(mutex);
    return left && joinable();
}

unsigned ScriptThread::startNumber()
{
    boost::lock_guard<boost::recursive_mutex> lock(mutex);
    return starts;
}

boost::thread* ScriptThread::joinable()
{
    boost::lock_guard<boost::recursive_mutex> lock(mutex);
    return thread && thread->joinable() ? thread.get() : nullptr;
}

namespace {

thread_local bool runningStatements = false;

// The script's statements run on this thread while it lives.
class StatementsRun {
public:
    StatementsRun() { runningStatements = true; }
    ~StatementsRun() { runningStatements = false; }
    StatementsRun(const StatementsRun&) = delete;
    StatementsRun& operator=(const StatementsRun&) = delete;
};

// Read before tracing: the line look-up takes the source provider's lock, which must not nest in the trace lock.
int currentLine(VqsParser& parser)
{
    return parser.tokenStartPosition().getLineNum() + 1;
}

} // namespace

int ScriptThread::doEntry(unsigned start)
{
    DBG_TRACE(L"Script thread started.");
    VqRunnerBase& r = *runner;
    VqsValue result;
    if (r.abortAnalysis)
        r.abortAnalysis();
    try {
        r.setInputStreamFile(file.c_str());
        r.parser.clearVars();
        const wxString dir = r.projectProvider ? r.projectProvider->project->dir : wxString();
        r.parser.setIncludePath(dir.ToStdWstring());
        r.lastBreakLine = -1;
        r.setCurFilePath(L"");
        {
            const StatementsRun statements;
            r.parser.run(result);
        }
        r.scriptSpan.ranToEnd();
    } catch (const VqsAssertException&) {
        const int line = currentLine(r.parser);
        DBG_TRACE(L"Assertion on line %d", line);
    } catch (const VqErrorLimit&) {
        DBG_TRACE(L"Error limit exceed.");
        r.writeUserMessage(umtError, L"Error limit exceed. Terminating...", 0);
        r.errorLimitReached = true;
    } catch (const VqsTerminateException&) {
        const int line = currentLine(r.parser);
        DBG_TRACE(L"Terminated on line %d", line);
    } catch (const VqsThrowSignal& e) {
        DBG_TRACE(L"Unhandled exception catched");
        registerRuntimeError(e.message, e.pos);
    } catch (const VqsSyntaxErrorException& e) {
        DBG_TRACE(L"Syntax error exception catched");
        registerRuntimeError(e.message, e.pos);
    } catch (const VqsExceptionWithPos& e) {
        DBG_TRACE(L"Positioned exception catched");
        registerRuntimeError(e.message, e.pos);
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        DBG_TRACE(L"ExceptionBase catched");
        registerRuntimeError(e.message, r.parser.tokenStartPosition());
    } catch (const std::bad_alloc&) {
        registerOutOfMemory(result);
    }
    r.lastBreakLine = -1;
    r.setCurFilePath(L"");
    r.setInputStreamFile(L"");
    renewVars(result);
    {
        // Before the end event: whoever sees the event finds the thread ready to join.
        std::lock_guard endLock(endMutex);
        ended = true;
        bodyEnded.notify_all();
    }
    r.notifyScriptThreadEnd(start);
    DBG_TRACE(L"Script thread returning.");
    return 0;
}

bool ScriptThread::statementsRunHere()
{
    return runningStatements;
}

void ScriptThread::renewVars(VqsValue& result)
{
    const VqsProcessImp::EndsDeferred untilTheEndIsTaken;
    // Whatever the script built goes before anything is made, the collector taking its cycles: a script
    // that used up the memory leaves room so.
    runner->parser.releaseVars();
    result = VqsValue();
    vqsComplexValueManager.GC();
    runner->parser.clearVars();
}

void ScriptThread::registerOutOfMemory(VqsValue& result) noexcept
{
    // A break on the error finds fresh variables to read.
    try {
        renewVars(result);
        registerRuntimeError(L"Out of memory", runner->parser.tokenStartPosition());
    } catch (const std::bad_alloc&) {
        // Memory the script does not hold is used up: the script ends failed without its message.
    }
}

void ScriptThread::registerRuntimeError(std::wstring text, const VqsLexerPosBase& pos)
{
    const std::wstring message = text + L". Terminating script.";
    DBG_TRACE(L"Runtime exception when running script: " + message);
    runner->writeUserMessage(umtError, message, VqsLexerPosUnmanaged(pos), 0);
    // An error placed in no script text the engine holds (a script that could not be read) has no
    // statement to stop at: the script ends as its message says.
    if (runner->breakOnErrors() && vqsSourceProvider.holdsFileContent(pos.getFileName()))
        runner->pauseOnError(pos);
}
