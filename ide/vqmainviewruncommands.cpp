// Run Tests, Run Without Debugging, Step Into and Launch Application: a fresh run first gets the
// editors' current text and the project's predefined globals; a run stopped at a break goes on with
// what it has.
#include "ide/analysethread.h"
#include "ide/vqconfig.h"
#include "ide/vqmainview.h"
#include "ide/vqnotebook.h"
#include "ide/vqscriptview.h"
#include "omrellib/_exception.h"
#include "runner/vqrunner.h"
#include "vqs/vqsglobal.h"
#include "vqs/vqssourceprovider.h"
#include "vqs/vqsvalueimp.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

using Omrel::VQS::vqsSourceProvider;

bool VqMainView::prepareVqsForRun()
{
    // Nothing of the engine changes while a script that a stop left running may still use it.
    if (runner && !runner->scriptThreadFree())
        return false;
    // No analysis may read the provider while it is rebuilt.
    analyseThread.wait();
    // An analysis leaves the cycles it built (a function in an object that refers to itself) to a later
    // collection; their functions keep positions in the texts, which would keep the cache from clearing.
    // A script that did not stop in time keeps the collection owed until it ends.
    Omrel::VQS::vqsComplexValueManager.GC();
    try {
        vqsSourceProvider.clearBuffers();
        // The statements of the breakpoints' lines were found in texts the run reads again.
        breakpointManager.invalidateAllPositions();
        for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
            if (auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i))) {
                // The run takes the page's text as it is now: its edits still queued are in it already.
                view->startChangeGeneration();
                vqsSourceProvider.overrideFileContent(getScriptName(view).ToStdWstring(),
                                                      view->GetText().ToStdWstring());
            }
        }
        copiesBehindPages.clear();
    } catch (const Omrel::Exceptions::ExceptionBase& error) {
        // Something still holds a position in the texts, which then cannot give way to the pages'.
        wxMessageBox(wxS("Can't start the run. ") + wxString(error.message), wxS("Vanquil"), wxOK | wxICON_WARNING,
                     this);
        return false;
    }
    // A name defined twice keeps its later value.
    Omrel::Containers::Map<std::wstring, std::wstring> globals;
    for (const VqPredefineVariable& define : predefines)
        globals.insert(define.name, define.value);
    Omrel::VQS::VqsGlobalImp::cleanGlobalVals();
    Omrel::VQS::VqsGlobalImp::addGlobalVals(globals);
    return true;
}

void VqMainView::startRun(RunCommand command)
{
    // Disabled then, yet one queued before the state changed still comes: a run cannot start or resume
    // in the middle of a step or a recording.
    if (!runner || !runner->canRun())
        return;
    if (command != RunCommand::stepInto)
        execStoppedByUser = false;
    if (runner->getState() == VqRunnerBase::stBreak) {
        // Edits made at the break whose reports still wait reach the engine before the script reads on:
        // once it runs, they would be left out. One it cannot follow asks its question first.
        wxTheApp->ProcessPendingEvents();
        if (runner->getState() != VqRunnerBase::stBreak)
            return;
    } else {
        if (prefs.autoSaveOnRun && !saveAll())
            return;
        if (!prepareVqsForRun())
            return;
        // The last run's final position would otherwise swallow the notice of an equal first one.
        debugPosition.clear();
    }
    closeResultsPage();
    runner->debugMode = command != RunCommand::withoutDebugging;
    if (command == RunCommand::stepInto)
        runner->stepOver();
    else
        runner->run();
}

void VqMainView::OnMenuDebug(wxCommandEvent&)
{
    startRun(RunCommand::debug);
}

void VqMainView::OnMenuRun(wxCommandEvent&)
{
    startRun(RunCommand::withoutDebugging);
}

void VqMainView::OnMenuStepInto(wxCommandEvent&)
{
    startRun(RunCommand::stepInto);
}

void VqMainView::OnMenuLaunch(wxCommandEvent&)
{
    // A launch begins by entering its own state: one that came late would pass through it in the
    // middle of a run, emptying the run's messages.
    if (!runner || runner->getState() != VqRunnerBase::stProjectSet)
        return;
    closeResultsPage();
    // What follows the launch is debugged: its positions reach the editors.
    runner->debugMode = true;
    (void)runner->launch(std::wstring());
}
