// The script queue: the walk over the project's scripts, the script-end event and the end of the project.

#include "omrellib/_assert.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqproject.h"
#include "vqprojectdp.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqsprocess.h"

#include <wx/filename.h>

DBG_UNIT_REGISTER()

using namespace Omrel::VQS;

bool VqRunnerBase::projectHasAnyScripts()
{
    VqProjectNode node = currentNode;
    if (node.isNull() && restartFromFirst && projectProvider)
        node = projectProvider->getFirstScript();
    // An enabled script counts even when its file cannot be read: the run reports it and counts it failed.
    for (; !node.isNull(); node = node.getNextScript())
        if (node.isScript() && (node.getFileName().FileExists() || !projectProvider->isScriptDisabled(node)))
            return true;
    return false;
}

void VqRunnerBase::runNextScript()
{
    DBG_TRACE(L"VqRunnerBase::runNextScript()");
    if (errorLimitReached) {
        failureResult = frErrorLimit;
        errorLimitReached = false;
        endProject();
        return;
    }
    if (restartFromFirst) {
        projectEnded = false;
        scriptsStarted = 0;
        scriptsSucceeded = 0;
        VqsGlobalImp::startingRun();
        restartFromFirst = false;
        currentNode = projectProvider->getFirstScript();
        if (startOrPassOver(currentNode))
            return;
    }
    while (!currentNode.isNull()) {
        currentNode = projectProvider->getNextScript(currentNode);
        if (currentNode.isNull())
            break;
        if (startOrPassOver(currentNode))
            return;
    }
    endProject();
}

void VqRunnerBase::endProject()
{
    projectEnded = true;
    if (userMessageCallback)
        DBG_TRACE(L"VqRunnerBase::runNextScript. Execution finished. Sending umtEndProject message");
    deliverUserMessage(VqUserMessage(umtEndProject, 0, wxString(), nullptr, VqProjectNode()));
    currentNode = VqProjectNode();
    restartFromFirst = true;
    setState(stConnectedIdle);
    writeUserMessage(umtInfo, L"Project execution finished.", 0);
    writeUserMessage(umtVerification, std::to_wstring(scriptsSucceeded) + L" script(s) succeeded", 0);
    const int failed = scriptsStarted - scriptsSucceeded;
    writeUserMessage(failed <= 0 ? umtVerification : umtError, std::to_wstring(failed) + L" script(s) failed", 0);
    onExecFinished();
}

bool VqRunnerBase::startOrPassOver(VqProjectNode node)
{
    switch (runScriptNode(node)) {
    case ScriptStart::started:
        return true;
    case ScriptStart::refused:
        // The run cannot go on: it ends as a stop ends it.
        stop(sfStop);
        return true;
    default:
        return false;
    }
}

VqRunnerBase::ScriptStart VqRunnerBase::runScriptNode(VqProjectNode node)
{
    if (!scriptThreadFree())
        return ScriptStart::refused;
    ++scriptsStarted;
    const wxString full = node.getFileName().GetFullPath();
    const wxString shown = projectProvider->project->getRelativeFileName(full);
    deliverUserMessage(VqUserMessage(umtStartScript, 0, L"Starting script " + shown, nullptr, node));
    if (!wxFileName::FileExists(full)) {
        writeUserMessage(umtError, L"Cannot find script file " + shown.ToStdWstring(), 0);
        return ScriptStart::passedOver;
    }
    // Cleared here, not on the new thread, so that a stop requested while it starts is never lost.
    parser.setExecFlag(VqsParser::efRun);
    return scriptThread.start(full.wc_str()) ? ScriptStart::started : ScriptStart::passedOver;
}

void VqRunnerBase::notifyScriptThreadEnd(unsigned start)
{
    auto* event = new wxThreadEvent(VQ_SCRIPT_END_EVT, 0);
    event->SetInt(static_cast<int>(start));
    QueueEvent(event);
}

void VqRunnerBase::onScriptEnd(wxThreadEvent& event)
{
    // The thread was joined before a later start: the run it ended is over, and the one now is not its.
    if (static_cast<unsigned>(event.GetInt()) != scriptThread.startNumber()) {
        DBG_TRACE(L"onScriptEnd of an earlier script thread, ignored.");
        return;
    }
    const State s = state;
    DBG_TRACE(L"onScriptEnd. (state=%d, %s)", static_cast<int>(s), stateName(s));
    if (scriptThread.running()) {
        DBG_TRACE(L"Waiting for script thread to finish.");
        scriptThread.wait();
        DBG_TRACE(s == stConnectedIdle ? L"Already stopping from stop()." : L"Deleting script thread.");
    }
    lastBreakLine = -1;
    setCurFilePath(L"");
    // The script's end is taken: what its last statement ended, and what it left, ends with it now, so
    // that whatever goes with those processes goes after this end.
    scriptActPending = false;
    for (RunnerModule* module : modules)
        module->afterScriptEnd();
    VqsProcessImp::endDeferred();
    // The lost agent's own event, queued after this one, ends the run: no script may start before it.
    if (failureResult == frAgentLost) {
        DBG_TRACE(L"Agent lost, will not attempt next script.");
    } else if (s >= stRunning && s <= stSteppingOver) {
        DBG_TRACE(L"Attempting to run next script. (state=%d, %s)", static_cast<int>(s), stateName(s));
        runNextScript();
    } else {
        DBG_TRACE(L"Script stopped, will not attempt next script. (state=%d,%s)", static_cast<int>(s), stateName(s));
    }
}

void VqRunnerBase::writeUserMessage(UsrMsgType type, std::wstring text, int code)
{
    deliverUserMessage(VqUserMessage(type, code, text, nullptr, VqProjectNode()));
}

void VqRunnerBase::writeUserMessage(UsrMsgType type, std::wstring text, const VqsLexerPosUnmanaged& pos, int code)
{
    deliverUserMessage(VqUserMessage(type, code, text, &pos, VqProjectNode()));
}

void VqRunnerBase::deliverUserMessage(const VqUserMessage& message)
{
    // A marker only comes from the main thread, the only one that counts.
    countScript(scriptSpan.take(message));
    if (userMessageCallback)
        userMessageCallback(&message);
}

void VqRunnerBase::countScript(bool succeeded)
{
    if (succeeded)
        ++scriptsSucceeded;
}

void VqRunnerBase::writeUserMessage(VqsMessageType type, const std::wstring& text, const VqsLexerPosUnmanaged* pos)
{
    if (pos)
        writeUserMessage(static_cast<UsrMsgType>(type), text, *pos, 0);
    else
        writeUserMessage(static_cast<UsrMsgType>(type), text, 0);
}

void VqRunnerBase::writeAction(const std::wstring& text)
{
    writeUserMessage(umtAction, text, VqsLexerPosUnmanaged(parser.tokenStartPosition()), 0);
}

static_assert(int(vmtVerification) == int(umtVerification) && int(vmtTrace) == int(umtTrace) &&
              int(vmtError) == int(umtError));
