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
    return flags != VqsParser::skStep || debugMode || now == stSteppingInto || now == stSteppingOver ||
           now == stBreak || now <= stConnectedIdle;
}

void VqRunnerBase::scriptExecCallback(VqsParser* parser, const VqsLexerPosBase& pos, int flags)
{
    pauseHook(parser, pos, flags, false);
}

void VqRunnerBase::pauseHook(VqsParser* parser, const VqsLexerPosBase& pos, int flags, bool errorBreak)
{
    if (!scriptStepWanted(flags))
        return;
    DBG_ASSERT(scriptThread.running());
    const std::wstring& file = pos.getFileName();
    bool breakpoint = false;
    if (execPositionCallback && debugMode) {
        try {
            breakpoint = execPositionCallback(file.c_str(), pos.getLineNum(), pos.getOffset());
        } catch (const Omrel::Exceptions::ExceptionBase&) {
            // The front end's trouble showing a position must not end the script.
        }
    }
    const bool debuggerStatement = (flags & VqsParser::skDebugger) && debugMode;
    // A break this thread takes is its own: the front end may step on as soon as the break shows,
    // before this thread reads the state again, and the step it chose starts with the next statement.
    const bool ownBreak = (debuggerStatement || breakpoint || errorBreak) && debugMode;
    if (ownBreak) {
        if (!breakAt(parser, pos))
            return;
        if (debuggerStatement)
            writeUserMessage(umtInfo, L"Debug break.", VqsLexerPosUnmanaged(pos), 0);
    }
    if (flags & VqsParser::skWaitForTimeout) {
        const std::wstring text = L"waitfor failed (timed out)";
        if (VqsGlobalImp::getErrorMode(OP_WAITFOR) != EM_NOTHROW)
            throwVqsError(text);
        registerError(text);
        return;
    }
    const bool onLastPausedLine = pos.getLineNum() == lastBreakLine && getCurFilePath() == file;
    switch (ownBreak ? stBreak : state.load()) {
    case stSteppingInto:
        // One statement of the line it paused on goes by, the thread still stepping: a break state now
        // would let the front end read the script's variables while that statement runs.
        if (onLastPausedLine) {
            lastBreakLine = -1;
            return;
        }
        if (!breakAt(parser, pos))
            return;
        break;
    case stSteppingOver:
        if (onLastPausedLine || !breakAt(parser, pos))
            return;
        break;
    case stBreak:
        break;
    default:
        // A stop stores its state before it tells the parser to end the script: seen here first, it
        // ends the script before this statement, whatever break or step was to come.
        endIfStopped(parser);
        return;
    }
    lastBreakLine = pos.getLineNum();
    setCurFilePath(file.c_str());
    for (;;) {
        const State s = state;
        if (parser->getExecFlag() == VqsParser::efTerminate ||
            (s != stBreak && s != stRecordingSent && s != stRecordingReady))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    abortAnalysisIfAny();
    endIfStopped(parser);
}

bool VqRunnerBase::breakAt(VqsParser* parser, const VqsLexerPosBase& pos)
{
    // The position first: whoever sees the break, on any thread, reads where the script stands.
    lastBreakLine = pos.getLineNum();
    setCurFilePath(pos.getFileName().c_str());
    // A stop may have come since this thread chose to break: it stands, and the script ends instead of
    // parking in a break that would start the project over once the script is gone.
    if (enterBreak())
        return true;
    endIfStopped(parser);
    return false;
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
    staticScriptExecCallback(&parser, parser.tokenStartPosition(), VqsParser::skStep);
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
