// The statement hook the interpreter calls before each statement, and the errors scripts register.

#include "ide/vqconfig.h"
#include "omrellib/_assert.h"
#include "omrellib/_exception.h"
#include "runner/vqrunner.h"
#include "vqs/vqserror.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqslexer.h"

#include <chrono>
#include <thread>

using namespace Omrel::VQS;

void VqRunnerBase::staticScriptExecCallback(VqsParser* parser, const VqsLexerPosBase& pos, int flags)
{
    parser->checkExecFlag();
    runner->scriptExecCallback(parser, pos, flags);
}

bool VqRunnerBase::staticScriptStepWanted(VqsParser*, int flags)
{
    return runner->scriptStepWanted(flags);
}

bool VqRunnerBase::scriptStepWanted(int flags) const
{
    // Asked before every statement, so it takes no lock. A script that runs while the state is idle
    // or lower is being stopped: the hook ends it where it stands.
    const State now = state;
    return (flags & ~VqsParser::skBlockEnd) != VqsParser::skStep || debugMode || now == stSteppingInto ||
           now == stSteppingOver || now == stBreak || now <= stConnectedIdle ||
           scriptActPending.load(std::memory_order_relaxed);
}

void VqRunnerBase::scriptExecCallback(VqsParser* parser, const VqsLexerPosBase& pos, int flags)
{
    // A further statement: the script's statement before it was not its last act.
    if (!(flags & VqsParser::skBlockEnd) && scriptActPending.exchange(false))
        for (RunnerModule* module : modules)
            module->scriptGoesOn();
    pauseHook(parser, pos, flags, false);
}

void VqRunnerBase::pauseHook(VqsParser* parser, const VqsLexerPosBase& pos, int flags, bool errorBreak)
{
    if (!scriptStepWanted(flags))
        return;
    DBG_ASSERT(scriptThread.running());
    const std::wstring& file = pos.getFileName();
    // Counted before any break: once a break shows, an edit may change the text that lines are counted in.
    const int line = pos.getLineNum();
    bool breakpoint = false;
    if (execPositionCallback && debugMode) {
        try {
            breakpoint = execPositionCallback(file.c_str(), line, pos.getOffset());
        } catch (const Omrel::Exceptions::ExceptionBase&) {
            // The front end's trouble showing a position must not end the script.
        }
    }
    const bool debuggerStatement = (flags & VqsParser::skDebugger) && debugMode;
    // A break this thread takes is its own: the front end may step on as soon as the break shows,
    // before this thread reads the state again, and the step it chose starts with the next statement.
    const bool ownBreak = (debuggerStatement || breakpoint || errorBreak) && debugMode;
    if (flags & VqsParser::skWaitForTimeout) {
        // The statement goes on with its error: a break taken here holds the script at its next statement.
        if (ownBreak && !breakAt(parser, line, file, false))
            return;
        const std::wstring text = L"waitfor failed (timed out)";
        if (VqsGlobalImp::getErrorMode(OP_WAITFOR) != EM_NOTHROW)
            throwVqsError(text);
        registerError(text);
        return;
    }
    if (debuggerStatement) {
        // A script being stopped takes no break and says nothing of one.
        if (state <= stConnectedIdle) {
            endIfStopped(parser);
            return;
        }
        // Before the break: from then on an edit may move the statement this position was copied from.
        writeUserMessage(umtInfo, L"Debug break.", VqsLexerPosUnmanaged(pos), 0);
    }
    const bool onLastPausedLine = line == lastBreakLine && getCurFilePath() == file;
    // A break of its own, unless a recording holds the script already.
    const State now = state;
    switch (ownBreak && now != stRecordingSent && now != stRecordingReady ? stBreak : now) {
    case stSteppingInto:
        // One statement of the line it paused on goes by, the thread still stepping: a break state now
        // would let the front end read the script's variables while that statement runs.
        if (onLastPausedLine) {
            lastBreakLine = -1;
            return;
        }
        if (!breakAt(parser, line, file, true))
            return;
        break;
    case stSteppingOver:
        if (onLastPausedLine || !breakAt(parser, line, file, true))
            return;
        break;
    case stBreak:
        if (ownBreak && !breakAt(parser, line, file, true))
            return;
        break;
    case stRecordingSent:
    case stRecordingReady:
        break;
    default:
        // A stop stores its state before it tells the parser to end the script: seen here first, it
        // ends the script before this statement, whatever break or step was to come.
        endIfStopped(parser);
        return;
    }
    park(parser, line, file);
}

bool VqRunnerBase::breakAt(VqsParser* parser, int line, const std::wstring& file, bool parking)
{
    // The position first: whoever sees the break, on any thread, reads where the script stands.
    lastBreakLine = line;
    setCurFilePath(file.c_str());
    // A stop may have come since this thread chose to break: it stands, and the script ends instead of
    // parking in a break that would start the project over once the script is gone.
    if (enterBreak(parking))
        return true;
    endIfStopped(parser);
    return false;
}

void VqRunnerBase::park(VqsParser* parser, int line, const std::wstring& file)
{
    lastBreakLine = line;
    setCurFilePath(file.c_str());
    // Every look at the state marks the script as standing still while the run is paused: a step and a
    // break given between two looks leave it standing where it is, and edits may still reach its text.
    while (parser->getExecFlag() != VqsParser::efTerminate && standInPause())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Edits made since the break showed moved the statement with the parser's token, maybe to another line:
    // the next step compares with the line the text shows it on.
    lastBreakLine = parser->tokenStartPosition().getLineNum();
    abortAnalysisIfAny();
    endIfStopped(parser);
}

bool VqRunnerBase::standInPause()
{
    {
        wxCriticalSectionLocker lock(stateLock);
        if (!isPause(state))
            return false;
        if (parked)
            return true;
        parked = true;
    }
    // A break another thread began, or a step and a break given before this thread looked: the front end
    // held the script's pages while the script could still read them.
    if (stateChangeCallback)
        stateChangeCallback();
    return true;
}

void VqRunnerBase::endIfStopped(VqsParser* parser)
{
    if (state <= stConnectedIdle)
        parser->setExecFlag(VqsParser::efTerminate);
}

void VqRunnerBase::pauseOnError(const VqsLexerPosBase& pos)
{
    pauseHook(&parser, pos, VqsParser::skStep, true);
}

bool VqRunnerBase::breakOnErrors() const
{
    return debugMode && prefs.breakErrors;
}

void VqRunnerBase::abortAnalysisIfAny()
{
    if (abortAnalysis)
        abortAnalysis();
}

void VqRunnerBase::debugBreak(std::wstring text)
{
    const VqsLexerPosUnmanaged position(parser.tokenStartPosition());
    writeUserMessage(umtError, text, position, 0);
    if (!breakOnErrors())
        return;
    pauseOnError(position);
}

void VqRunnerBase::registerError(const std::wstring& text)
{
    debugBreak(text);
    if (breakOnErrors() || errorLimit == 0)
        return;
    if (++errorCount >= errorLimit)
        throw VqErrorLimit(parser.tokenStartPosition());
}

void VqRunnerBase::statementHook()
{
    // A wait's slice stands at the statement that waits, not at the token the wait has read to: the
    // execution line and a break taken there show that statement.
    staticScriptExecCallback(&parser, parser.stepPosition(), VqsParser::skStep);
}

void VqRunnerBase::setInputStreamFile(const wchar_t* file)
{
    wxCriticalSectionLocker lock(stateLock);
    inputStream.setFileName(file);
    parser.getLexer()->reset();
}

wxString VqRunnerBase::getCurFilePath() const
{
    wxCriticalSectionLocker lock(stateLock);
    return curFilePath;
}

void VqRunnerBase::setCurFilePath(const wchar_t* path)
{
    wxCriticalSectionLocker lock(stateLock);
    curFilePath = path;
}

void ScriptObserver::Warning(const wchar_t* text)
{
    const VqsLexerPosUnmanaged position(m_Parser ? m_Parser->tokenStartPosition() : VqsLexerPosBase());
    runner->writeUserMessage(umtWarning,
                             std::wstring(text) + L" at " + runner->inputStream.pos2descr(position.getOffset()),
                             position, 0);
}
