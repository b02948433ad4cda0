// The main frame's side of the project desktop file: what goes into it from the pages, the
// breakpoints and the defines, and what comes back from it when the project opens.
#include "ide/vqmainview.h"

#include "ide/batch/fileclash.h"
#include "ide/knowninputs.h"
#include "ide/vqconfig.h"
#include "ide/vqnotebook.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "ide/vqworkspace.h"
#include "omrellib/_debug.h"
#include "vqproject.h"
#include "vqsyserr.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <cerrno>

DBG_UNIT_REGISTER()

bool VqMainView::saveProjectWorkspace()
{
    // A project never saved has no folder to keep it beside.
    if (!project || project->dir.empty())
        return true;
    VqWorkspace workspace;
    const int selected = scriptNotebook->GetSelection();
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i) {
        auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i));
        if (view)
            workspace.scripts.push_back({view->filePath, static_cast<int>(i), view->GetXOffset(),
                                         view->GetFirstVisibleLine(), view->GetCurrentPos(),
                                         static_cast<int>(i) == selected});
    }
    for (const wxString& file : breakpointManager.getFiles()) {
        const int count = breakpointManager.getBpCount(file);
        for (int i = 0; i < count; ++i) {
            int line = 0;
            bool enabled = false;
            bool valid = false;
            if (breakpointManager.getBp(file, i, line, enabled, valid))
                workspace.breakpoints.push_back({file, line, enabled});
        }
    }
    workspace.defines = predefines;
    const wxString path = workspaceFileName(project->getFileName());
    noteKnownInputs();
    // A link at its name is followed, unless it leads to another file the IDE reads.
    const wxString refusal = knownInputWrittenAt(wxS("the workspace file"), path);
    if (refusal.empty() &&
        writeWorkspace(path, workspace, [this](wxConfigBase* config) { projectView->tree->saveView(config); }))
        return true;
    const int code = refusal.empty() ? errno : 0;
    DBG_TRACE(L"Desktop file %s not written, error %d", path.wc_str(), code);
    // Closing all and exit write it again: one box tells the user, the old file stays as it was.
    if (!workspaceFailureShown) {
        workspaceFailureShown = true;
        wxMessageBox(getSysErrMsg(wxS("Can't save file '") + path + wxS("'"), static_cast<unsigned long>(code), refusal),
                     wxS("Vanquil"), wxOK | wxICON_ERROR, this);
    }
    return false;
}

void VqMainView::noteKnownInputs()
{
    const wxString projectFile = project && !project->dir.empty() ? project->getFileName() : wxString();
    addKnownInputs(inputsOf(knownFiles(projectFile, false)));
}

void VqMainView::restoreProjectWorkspace()
{
    if (!project || project->dir.empty())
        return;
    VqWorkspace workspace;
    const auto loadTree = [this](wxConfigBase* config, long version) {
        projectView->tree->loadView(config, version);
        projectView->tree->Refresh();
        projectView->tree->Update();
    };
    if (!readWorkspace(workspaceFileName(project->getFileName()), workspace, loadTree))
        return;
    predefines = workspace.defines;
    for (const VqWorkspaceBreakpoint& bp : workspace.breakpoints) {
        breakpointManager.addBp(bp.file, bp.line);
        if (!bp.enabled)
            breakpointManager.enableBp(bp.file, bp.line, false);
    }

    // Opening the scripts starts no analysis; the current one is analysed once, at the end.
    const bool autoCheckSyntax = editPrefs.autoCheckSyntax;
    editPrefs.autoCheckSyntax = false;
    VqScriptView* current = nullptr;
    for (const VqWorkspaceScript& script : workspace.scripts) {
        DBG_TRACE(L"Opening script %s.", script.file.wc_str());
        VqScriptView* view = openScriptView(script.file, false);
        if (!view)
            continue;
        DBG_TRACE(L"Script %s opened.", script.file.wc_str());
        view->SetFirstVisibleLine(std::min(script.firstVisibleLine, std::max(view->GetLineCount() - 1, 0)));
        view->SetXOffset(script.xOffset);
        view->GotoPos(std::min(script.currentPos, view->GetLength()));
        if (script.current)
            current = view;
    }
    editPrefs.autoCheckSyntax = autoCheckSyntax;
    if (current) {
        scriptNotebook->SetSelection(static_cast<size_t>(scriptNotebook->GetPageIndex(current)));
        current->SetFocus();
        if (editPrefs.autoCheckSyntax)
            current->analyse();
    }
    DBG_TRACE(L"Restore workspace done.");
}
