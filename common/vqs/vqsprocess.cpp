/*
 * Starts external processes for scripts or attaches to running ones, passes text through their
 * redirected streams and ends them with what they started. A start creates a wxVqsProcess to
 * receive the end notice, then launches directly on the main thread or by request from another
 * one. The notice may arrive before the start's result is recorded, so pid, state and tree are
 * settled under the shared lock cs. Destroying an object ends its process tree at once or queues
 * it while an EndsDeferred lives on the thread; cleanup ends what remains.
 */
#include "vqs/vqsprocess.h"

#include "omrellib/_utf8.h"
#include "vqs/vqprocessstatus.h"
#include "vqs/vqserror.h"
#include "vqs/vqsparserbase.h"
#include "vqs/vqsprocesslaunch.h"
#include "vqs/vqsprocessrequest.h"
#include "vqs/vqsprocesstree.h"
#include "vqs/vqsprocfs.h"
#include "vqs/vqssignals.h"
#include "vqs/vqsstopcheck.h"

#include <wx/stream.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <signal.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

DBG_UNIT_REGISTER()

namespace Omrel::VQS {

namespace {

bool analysing(const VqsParserBase* parser)
{
    return parser && parser->isAnalyseMode();
}

// The value of PROCESS_REDIRECT_CONSOLE.
constexpr int redirectConsole = 1;

// How many EndsDeferred live on this thread.
thread_local int endsDeferredHere = 0;

} // namespace

Containers::Vector<VqsProcessImp::wxVqsProcess*> VqsProcessImp::wxVqsProcess::processes;
// Recursive because methods holding the lock call others that take it again, as cleanup does with
// endGroup.
Debug::RecursiveCriticalSection VqsProcessImp::cs;
Containers::Vector<VqsProcessImp*> VqsProcessImp::processImps;
std::vector<VqsProcessImp::Left> VqsProcessImp::deferredEnds;
// Defined after the list and the lock, so it is destroyed before them and its destructor can still
// use both.
VqsProcessImp::wxVqsProcess::Cleaner VqsProcessImp::wxVqsProcess::cleaner;

// Receives the end notice. While the script object exists it owns this object, so the end is only
// passed on; an orphan has no owner left and deletes itself.
void VqsProcessImp::wxVqsProcess::OnTerminate(int pid, int status)
{
    DBG_TRACE(L"wxVqsProcess::OnTerminate(this=%p,pid=%d,status=%08X)", static_cast<void*>(this), pid, status);
    std::lock_guard lock(cs);
    ProcessTracker::get().rootEnded();
    if (vqsProcImp) {
        vqsProcImp->setTerminated(pid, status);
        return;
    }
    DBG_TRACE(L"vqsProcImp == 0");
    // The orphan leaves the list before it is deleted, otherwise Cleaner would delete it a second
    // time. Walking backwards keeps the remaining indexes valid after an erase.
    for (size_t i = processes.size(); i-- > 0;) {
        if (processes[i] == this)
            processes.eraseAt(i);
    }
    delete this;
}

void VqsProcessImp::wxVqsProcess::detach()
{
    std::lock_guard lock(cs);
    // A second call does nothing, so the object enters the orphan list once.
    if (!vqsProcImp)
        return;
    // Clearing the link hands ownership to the orphan list: OnTerminate now takes its deleting
    // branch instead of calling into a destroyed script object.
    vqsProcImp = nullptr;
    processes.push_back(this);
    Detach();
}

VqsProcessImp::wxVqsProcess::Cleaner::~Cleaner()
{
    std::lock_guard lock(cs);
    for (wxVqsProcess*& orphan : processes) {
        wxVqsProcess* doomed = orphan;
        orphan = nullptr;
        delete doomed;
    }
    processes.clear();
}

VqsProcessImp::VqsProcessImp()
{
    std::lock_guard lock(cs);
    processImps.push_back(this);
}

VqsProcessImp::~VqsProcessImp()
{
    std::lock_guard lock(cs);
    // Unlisted first, so that cleanup cannot reach an object that is being destroyed.
    processImps.removeFirst(this);
    if (process) {
        wxVqsProcess* own = process;
        process = nullptr;
        // Only a started process that has not ended sends an end notice; a failed attach never will.
        if (pid != 0 && (state == stRunning || state == stKilled))
            own->detach();
        else
            delete own;
    }
    // An attached or detached process is left running.
    if (!autoKill)
        return;
    // The queue gets copies of tree, pid and state, because this object is gone by the time
    // endDeferred works through them.
    if (endsDeferredHere > 0)
        deferredEnds.push_back({tree, pid, state});
    else
        (void)endGroup();
}

VqsClassRTI* VqsProcessImp::getClass() const
{
    return &vqsProcessClass;
}

// One numeric argument is a process id to attach to; anything else is a command. Process(1234)
// attaches to 1234, while Process(1234, 1) runs a command named "1234" with redirected streams.
VqsValue VqsProcessImp::Process(VqsParserBase* parser, const VqsValueVector& args)
{
    DBG_ASSERT(parser);
    if (parser->isAnalyseMode())
        return thisValue();
    if (args.empty() || args.size() > 2)
        throwVqsError(L"Invalid number of arguments.");
    prepareStart();
    if (args.size() == 1 && args[0].isNumericType()) {
        attach(parser, args[0].toInt32());
        return thisValue();
    }
    const std::wstring command = args[0].toString(parser);
    if (command.empty())
        throwVqsError(L"Process command is empty.");
    // Redirection has to be requested before the launch, since the pipes are set up as the process
    // starts.
    if (args.size() == 2 && args[1].toInt32() == redirectConsole)
        process->Redirect();
    startArgs(parser, splitCommandLine(command));
    return thisValue();
}

// Takes arguments that are already split, and asks for no redirection.
void VqsProcessImp::start(VqsParserBase* parser, const std::vector<std::wstring>& args)
{
    prepareStart();
    startArgs(parser, args);
}

void VqsProcessImp::prepareStart()
{
    // One object stands for one process, so a second start is refused once the state has moved on.
    if (state != stNew)
        throwVqsError(L"Internal Error. Object not new created.");
    pid = 0;
    exitCode = 0;
    std::lock_guard lock(cs);
    process = new wxVqsProcess(this);
}

void VqsProcessImp::startArgs(VqsParserBase* parser, const std::vector<std::wstring>& args)
{
    // wxWidgets launches processes from the main thread, so another thread sends a request and
    // waits for its answer.
    if (wxThread::IsMain()) {
        recordStart(launchProcess(args, process));
        return;
    }
    std::optional<TreeRoot> answer;
    try {
        answer = requestProcessExecute(parser, args, process);
    } catch (const VqsTerminateException&) {
        // The state is settled before the script's termination goes on, so that the destructor
        // finds no start still open.
        state = stFailed;
        throw;
    }
    // An empty answer means that no start took place; the script sees a failed object, not an
    // exception.
    if (answer)
        recordStart(*answer);
    else
        state = stFailed;
}

void VqsProcessImp::recordStart(const TreeRoot& started)
{
    std::lock_guard lock(cs);
    // Stored even when the end notice came first: endLeft needs the tree to find processes that
    // outlived their parent.
    tree = started;
    // A set pid means the end notice came first, even inside the start call; its state stands.
    if (pid != 0)
        return;
    // A leader of 0 reports a failed start.
    pid = started.leader;
    state = started.leader != 0 ? stRunning : stFailed;
}

void VqsProcessImp::attach(VqsParserBase* parser, long attachPid)
{
    pid = attachPid;
    // The script did not start this process, so it must not end it when the object goes away.
    autoKill = 0;
    bool terminated = false;
    int status = 0;
    if (!getProcessStatus(attachPid, terminated, status))
        throwVqsError(L"Can't get status of process, pid=" + std::to_wstring(attachPid));
    // A process that has already ended gets its exit code here and no attachment, as no end notice
    // would follow.
    if (terminated) {
        exitCode = status;
        state = stTerminated;
        return;
    }
    std::optional<bool> attached;
    if (wxThread::IsMain()) {
        attached = wxAttachProcess(attachPid, process);
    } else {
        try {
            attached = requestAttachProcess(parser, attachPid, process);
        } catch (const VqsTerminateException&) {
            state = stFailed;
            throw;
        }
        // An empty result means the request went unanswered and leaves a quiet failure; an answer
        // of false throws below.
        if (!attached) {
            state = stFailed;
            return;
        }
    }
    // Set before the throw, so that the destructor deletes the wxVqsProcess instead of leaving it
    // to wait for a notice.
    state = *attached ? stRunning : stFailed;
    if (!*attached)
        throwVqsError(L"Can't attach to process, pid=" + std::to_wstring(attachPid));
}

int VqsProcessImp::setTerminated(int endedPid, int status)
{
    DBG_TRACE(L"VqsProcessImp::setTerminated(_pid=%d,_status=%d)", endedPid, status);
    std::lock_guard lock(cs);
    // The process ended before its start was recorded. Storing the pid here tells recordStart to
    // keep stTerminated; with pid still 0 it would set stRunning for a process that is gone.
    if (pid == 0) {
        DBG_TRACE(L"this = %p, this->pid = %d, this->process = %p, VqsProcessImp::setTerminated called before "
                  L"Execute event handled...",
                  static_cast<void*>(this), static_cast<int>(pid), static_cast<void*>(process));
        pid = endedPid;
    }
    // The exit code goes in before the state, because getExitCode reads without the lock and
    // trusts the code once it sees stTerminated.
    exitCode = status;
    state = stTerminated;
    return status;
}

VqsValue VqsProcessImp::kill(VqsParserBase* parser)
{
    if (analysing(parser))
        return true;
    std::lock_guard lock(cs);
    DBG_TRACE(L"kill(pid=%d)", static_cast<int>(pid));
    // A process that has ended, failed or been killed already gives false.
    if (state != stRunning) {
        DBG_TRACE(L"state not running,(state=%d)", static_cast<int>(state));
        return false;
    }
    int others = 0;
    return killTree(others);
}

bool VqsProcessImp::killTree(int& others)
{
    if (!killRunning(tree, pid, others))
        return false;
    // stKilled lasts until the end notice arrives and setTerminated replaces it.
    state = stKilled;
    return true;
}

// Ends the tree through the tracker and falls back on the single pid if the leader was not among
// those killed. A process that is already gone counts as success, so false means that it is still
// there or could not be signalled.
bool VqsProcessImp::killRunning(const TreeRoot& tree, long pid, int& others)
{
    const TreeEnding ending = ProcessTracker::get().end(tree);
    others = ending.others;
    wxKillError code = wxKILL_OK;
    if (ending.leaders == 0) {
        // Not killed with its tree: gone already, or never seen by its start (no /proc to read);
        // while it runs here it is our unreaped child, whose id is its own.
        procfs::ProcStat stat;
        // Without a recorded start time the process cannot be compared with /proc, so it is
        // signalled by pid, and ESRCH tells that it has gone.
        if (tree.leaderStart == 0)
            code = ::kill(static_cast<pid_t>(pid), SIGKILL) == 0 ? wxKILL_OK
                   : errno == ESRCH                              ? wxKILL_NO_PROCESS
                                                                 : wxKILL_ERROR;
        else if (procfs::readStat(static_cast<pid_t>(pid), stat) && stat.start == tree.leaderStart && stat.living())
            code = wxKILL_ERROR;
        else
            code = wxKILL_NO_PROCESS;
    }
    const wchar_t* outcome = code == wxKILL_OK ? L"ok" : code == wxKILL_NO_PROCESS ? L"no process" : L"error";
    DBG_TRACE(L"kill pid=%d, SIGKILL return %s", static_cast<int>(pid), outcome);
    return code == wxKILL_OK || code == wxKILL_NO_PROCESS;
}

// The state decides what is ended: a running process goes with its whole tree, a terminated one
// has just its surviving descendants ended, and in other states nothing is done. Returns how many
// processes besides the leader were killed.
int VqsProcessImp::endLeft(const Left& left, bool& killed)
{
    int others = 0;
    killed = left.state == stRunning && killRunning(left.tree, left.pid, others);
    if (left.state == stTerminated && left.tree.leader > 0)
        others = ProcessTracker::get().end(left.tree).others;
    if (others > 0)
        DBG_TRACE(L"killed %d process(es) that pid=%d started", others, static_cast<int>(left.pid));
    return others;
}

int VqsProcessImp::endGroup()
{
    std::lock_guard lock(cs);
    bool killed = false;
    const int others = endLeft({tree, pid, state}, killed);
    if (killed)
        state = stKilled;
    return others;
}

VqsValue VqsProcessImp::write(VqsParserBase* parser, const VqsValue& value)
{
    return writeText(parser, value.toString(parser));
}

VqsValue VqsProcessImp::writeln(VqsParserBase* parser, const VqsValue& value)
{
    return writeText(parser, value.toString(parser) + L"\n");
}

VqsValue VqsProcessImp::writeText(VqsParserBase* parser, const std::wstring& text)
{
    if (analysing(parser) || state != stRunning)
        return false;
    std::lock_guard lock(cs);
    // The stream is null unless the process was started with redirection, so writing to any other
    // process gives false.
    wxOutputStream* stream = process ? process->GetOutputStream() : nullptr;
    if (!stream)
        return false;
    // The text up to its first NUL, as C strings are handed on.
    const std::string bytes = toUtf8(std::wstring_view(text.c_str()));
    // Nothing to send counts as success and leaves the pipe alone.
    if (bytes.empty())
        return true;
    // Reports whether every byte went into the pipe.
    return stream->Write(bytes.data(), bytes.size()).LastWrite() == bytes.size();
}

VqsValue VqsProcessImp::read(VqsParserBase* parser)
{
    if (analysing(parser))
        return false;
    std::lock_guard lock(cs);
    return readFromStream(process && process->IsRedirected() ? process->GetInputStream() : nullptr, parser);
}

VqsValue VqsProcessImp::readError(VqsParserBase* parser)
{
    if (analysing(parser))
        return false;
    std::lock_guard lock(cs);
    return readFromStream(process && process->IsRedirected() ? process->GetErrorStream() : nullptr, parser);
}

// An empty string tells the script to try again later, false that no more will come. The caller
// holds cs for the whole read.
VqsValue VqsProcessImp::readFromStream(wxInputStream* stream, VqsParserBase* parser)
{
    if (!stream)
        return false;
    // Nothing to read: a running process may write more, an ended one will not.
    const auto nothing = [this] { return state == stRunning ? VqsValue(L"") : VqsValue(false); };
    if (!stream->CanRead())
        return nothing();
    std::wstring text;
    // One byte more than a chunk, for the terminating zero the copy loop stops at.
    char buffer[4097];
    size_t taken = 0;
    for (bool first = true; taken < maxReadBytes && stream->CanRead(); first = false) {
        // A process that writes without pause keeps this loop going: a stop must still end it.
        if (!first)
            checkStop(parser);
        const size_t got = stream->Read(buffer, 4096).LastRead();
        if (got == 0)
            break;
        taken += got;
        buffer[got] = '\0';
        // One character per byte, the byte's value as its code.
        for (const char* p = buffer; *p; ++p)
            text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    // A pipe whose writer has gone can be read, and the read finds its end and nothing else.
    if (taken == 0)
        return nothing();
    return text;
}

VqsValue VqsProcessImp::isRunning(VqsParserBase*)
{
    return state == stRunning;
}

VqsValue VqsProcessImp::isTerminated(VqsParserBase*)
{
    // Between a kill and its end notice the state is stKilled, and both isRunning and isTerminated
    // give false.
    return state == stTerminated;
}

VqsValue VqsProcessImp::detach(VqsParserBase* parser)
{
    if (analysing(parser))
        return true;
    // Refused without a process id and for redirected processes.
    if (pid <= 0 || !process || process->IsRedirected())
        return false;
    // A process that has ended has nothing to detach, but what it started stays as it would have:
    // a server that forks and exits at once may have done so before the script got here.
    setAutoKill(false);
    return state != stTerminated;
}

VqsValue VqsProcessImp::getExitCode(VqsParserBase*)
{
    // An exit code of 0 comes back as a number, distinct from the false that means not yet ended.
    return state == stTerminated ? VqsValue(exitCode.load()) : VqsValue(false);
}

void VqsProcessImp::cleanup()
{
    std::lock_guard lock(cs);
    // The queued trees come first; their objects are gone from processImps, so the loop below
    // would miss them.
    endDeferred();
    for (VqsProcessImp* imp : processImps) {
        if (imp->autoKill)
            (void)imp->endGroup();
    }
    // The objects are unlisted, not deleted; their own destructors still run later.
    processImps.clear();
}

// Scopes may nest: the count must be back at 0 before destructors on this thread end processes at
// once again.
VqsProcessImp::EndsDeferred::EndsDeferred()
{
    ++endsDeferredHere;
}

VqsProcessImp::EndsDeferred::~EndsDeferred()
{
    // Leaving the scope does not work through the queue; endDeferred or cleanup has to be called
    // for that.
    --endsDeferredHere;
}

void VqsProcessImp::endDeferred()
{
    std::lock_guard lock(cs);
    // The queue is emptied before the work starts, so an entry is handled once.
    const std::vector<Left> left = std::exchange(deferredEnds, {});
    for (const Left& one : left) {
        bool killed = false;
        (void)endLeft(one, killed);
    }
}

// Sets both the flag the destructor and cleanup read and the tracker's mark for the tree; they
// have to agree.
void VqsProcessImp::setAutoKill(bool on)
{
    autoKill = on ? 1 : 0;
    setEndsWithProgram(on);
}

void VqsProcessImp::setEndsWithProgram(bool ends)
{
    std::lock_guard lock(cs);
    ProcessTracker::get().setEndsWithProgram(tree, ends);
}

// Takes null, which gives 0, or a Process value; the unchecked cast relies on that.
long getVqsProcessPid(const VqsValue& value)
{
    if (value.isEmpty())
        return 0;
    DBG_ASSERT(value.getClass()==&vqsProcessClass);
    return static_cast<VqsProcessImp*>(value.getImp())->pid;
}

VqsProcessClass::VqsProcessClass()
{
    setName(L"Process", L"object");
    description = L"Process object is used to launch and/or terminate external processes.";
    unregisterMethod(L"Object");
    unregisterMethod(L"toString");
    // The -1 goes with a method that takes its arguments as a vector and checks their number
    // itself.
    registerImpMethod(L"Process", &VqsProcessImp::Process, -1,
                      L"Creates the Process object by executing the command. With the flag PROCESS_REDIRECT_CONSOLE "
                      L"the standard input, output and error streams can be written and read with the write and "
                      L"read functions, and detach() cannot be used.",
                      L"Process(command,flag)");
    registerImpMethod(L"kill", &VqsProcessImp::kill, 0, L"Kill the process.", L"");
    registerImpMethod(L"write", &VqsProcessImp::write, 1, L"Write string to process standard input stream.", L"");
    registerImpMethod(L"writeln", &VqsProcessImp::writeln, 1,
                      L"Write string and a line end to process standard input stream.", L"");
    registerImpMethod(L"read", &VqsProcessImp::read, 0,
                      L"Read string from process standard output stream. Returns false when the process was not "
                      L"launched with PROCESS_REDIRECT_CONSOLE or has no standard output. One call takes at most 1 MiB; "
                      L"the next takes the rest.",
                      L"");
    registerImpMethod(L"readError", &VqsProcessImp::readError, 0,
                      L"Read string from process error output stream. One call takes at most 1 MiB; the next takes "
                      L"the rest.",
                      L"");
    registerImpMethod(L"isRunning", &VqsProcessImp::isRunning, 0, L"Return true if the process running.", L"");
    registerImpMethod(L"isTerminated", &VqsProcessImp::isTerminated, 0,
                      L"Return true if the process started and terminated.", L"");
    registerImpMethod(L"detach", &VqsProcessImp::detach, 0,
                      L"Detach from the process: a detached process is not terminated automatically at the end of "
                      L"the script. Does not work for a process created with PROCESS_REDIRECT_CONSOLE.",
                      L"");
    registerImpMethod(L"getExitCode", &VqsProcessImp::getExitCode, 0,
                      L"Return process exit code or false if the process is not yet terminated.", L"");
    constructorFunc = constructorFuncImp;
}

VqsValue VqsProcessClass::constructorFuncImp()
{
    // Creates an object without a process; the Process method then starts or attaches one.
    return VqsValue::newComplex(new VqsProcessImp);
}

VqsProcessClass vqsProcessClass;

} // namespace Omrel::VQS
