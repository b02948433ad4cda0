// The main frame's one open project: the Project pane, opening, creating, saving and closing the
// project, and the recent-projects list.
#include "ide/vqmainview.h"

#include "ide/vqnotebook.h"
#include "ide/vqprojectdptree.h"
#include "ide/vqprojectview.h"
#include "ide/vqscriptview.h"
#include "omrellib/_debug.h"
#include "runner/vqrunner.h"
#include "vqfilechangenotifier.h"
#include "vqproject.h"
#include "vqsyserr.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <cerrno>
#include <memory>

// Swaps the frame's single project in and out. Opening and creating both clear the old state
// through closeAll and then call makeProjectCurrent, which links one raw project pointer to the
// tree, the runner's data object and the caption; closeProject undoes those links before it
// deletes the objects. Saving depends on whether the project has a folder yet: one without a
// folder has to be given a path first. The recent list gains a path when a project is left for
// another file or closed, and loses it again when the project is renamed.
DBG_UNIT_REGISTER()

namespace {

const wchar_t* const projectWildcard = L"Vanquil Project File (*.vqp)|*.vqp";

// The path a save dialog confirmed; empty when it was cancelled.
wxString askProjectPath(wxWindow* parent, const wxString& message, const wxString& name)
{
    wxFileDialog dialog(parent, message, wxEmptyString, name, projectWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    dialog.SetFilterIndex(0);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void showProjectSaveFailure(wxWindow* parent, const wxString& path, int code)
{
    wxMessageBox(getSysErrMsg(wxS("Can't save project '") + path + wxS("'"), static_cast<unsigned long>(code),
                              wxEmptyString),
                 wxS("Vanquil"), wxOK | wxICON_ERROR, parent);
}

} // namespace

void VqMainView::createProjectPane()
{
    projectView = new VqProjectView(this);
    VqProjectTreeView* tree = projectView->tree;
    // The callbacks are plain functions without an object of their own, so each is paired with
    // this frame as user data; OnProjectRenameCallBack casts it back.
    tree->viewScriptCallBack = &VqMainView::OnScriptViewCallBack;
    tree->viewScriptUserData = this;
    tree->scriptRenameCallBack = &VqMainView::OnScriptRenameCallBack;
    tree->scriptRenameUserData = this;
    tree->projectRenameCallBack = &VqMainView::OnProjectRenameCallBack;
    tree->projectRenameUserData = this;
    // The pane's name is the key OnViewProject looks it up by, so the two strings must stay equal;
    // that command also brings back a pane closed with its button.
    auiManager.AddPane(projectView, wxAuiPaneInfo()
                                        .Name(wxS("projectview"))
                                        .Caption(wxS("Project"))
                                        .Left()
                                        .Layer(1)
                                        .Row(0)
                                        .Position(1)
                                        .BestSize(190, 200)
                                        .MinSize(80, 80)
                                        .CaptionVisible(true)
                                        .PaneBorder(true)
                                        .CloseButton(true));
}

// Takes ownership of newProject and overwrites project and projectDP without freeing them, so the
// former project must be closed by then.
void VqMainView::makeProjectCurrent(VqProject* newProject)
{
    breakpointManager.clear();
    breakpointChanged(nullptr, wxString());
    project = newProject;
    workspaceFailureShown = false;
    projectView->tree->setRoot(project->getRootNode());
    // Built from the new project, so it has to follow the assignment above; closeProject deletes
    // it.
    projectDP = new VqProjectDP(project, projectView);
    if (runner)
        runner->setProject(projectDP);
    refreshCaption();
    projectView->tree->SetFocus();
    noteKnownInputs();
}

bool VqMainView::openProject(wxString path, bool showErrors, bool askToSave)
{
    DBG_TRACE(L"Preparing to open project %s", path.wc_str());
    // The file is read into a separate object before anything is closed, so one that cannot be
    // opened leaves the current project as it was. Both early returns delete this object.
    auto opened = std::make_unique<VqProject>();
    if (!opened->open(path)) {
        DBG_TRACE(L"Could not open project");
        if (showErrors)
            wxMessageBox(getSysErrMsg(wxS("Can't open project file '") + path + wxS("'"), 0, opened->openFailure),
                         wxS("Vanquil"), wxOK | wxICON_ERROR, this);
        return false;
    }
    DBG_TRACE(L"Closing all");
    // closeAll's flag is the reverse of askToSave: asking passes false, as OnNewProject does. A
    // refusal here ends the opening without an error box.
    if (!closeAll(!askToSave)) {
        DBG_TRACE(L"Could not close all");
        return false;
    }
    makeProjectCurrent(opened.release());
    // A folder that cannot be watched is only traced; the project still counts as opened.
    if (!fileChangeNotifier->addPath(wxFileName(project->getFileName())))
        DBG_TRACE(L"Can't watch the folder of %s", project->getFileName().wc_str());
    DBG_TRACE(L"Project opened.");
    restoreProjectWorkspace();
    return true;
}

void VqMainView::OnNewProject(wxCommandEvent&)
{
    if (!closeAll(false))
        return;
    auto* created = new VqProject;
    created->create();
    makeProjectCurrent(created);
}

void VqMainView::OnOpenProject(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxS("Open Project..."), wxEmptyString, wxEmptyString, projectWildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() == wxID_OK)
        (void)openProject(dialog.GetPath(), true, true);
}

void VqMainView::OnMRUProject(wxCommandEvent& event)
{
    // The menu ids run on from ID_MRU_PROJECT_FIRST, so the id two above it means index 2, the
    // third entry. An id below the first would wrap to a huge index and fail the count test.
    const size_t index = static_cast<size_t>(event.GetId() - ID_MRU_PROJECT_FIRST);
    if (index < recentProjects.GetCount() && !recentProjects.GetHistoryFile(index).empty())
        (void)openProject(recentProjects.GetHistoryFile(index), true, true);
}

// False means nothing was saved: no project, a cancelled dialog or a failed write. closeProject
// and saveAll both stop on it.
bool VqMainView::saveProject()
{
    if (!project)
        return false;
    if (!project->dir.empty()) {
        if (!project->save()) {
            showProjectSaveFailure(this, project->getFileName(), errno);
            return false;
        }
    } else {
        const wxString path = askProjectPath(this, wxS("Save Project..."), project->name);
        if (path.empty())
            return false;
        if (!project->save(path)) {
            showProjectSaveFailure(this, path, errno);
            return false;
        }
    }
    // The root shows the project's name, which a first save gives it.
    projectView->tree->reDraw();
    refreshCaption();
    // Comes after the project itself is written, and does not change the result returned here.
    saveProjectWorkspace();
    return true;
}

void VqMainView::OnSaveProject(wxCommandEvent&)
{
    if (project)
        (void)saveProject();
}

void VqMainView::OnSaveAsProject(wxCommandEvent&)
{
    if (!project)
        return;
    const wxString path = askProjectPath(this, wxS("Save As Project..."), wxEmptyString);
    if (path.empty())
        return;
    // Read before save is given the new path, so that the file being left is the one listed. A
    // project without a folder, or whose file is gone, is not listed.
    const wxString current = project->getFileName();
    if (!project->dir.empty() && wxFileName::FileExists(current))
        addToRecentList(recentProjects, current);
    if (!project->save(path))
        showProjectSaveFailure(this, path, errno);
    projectView->tree->reDraw();
    refreshCaption();
}

// With force set, unsaved changes are dropped without a question. Otherwise a cancelled question
// or a save that did not succeed returns false with the project still open and its links
// untouched.
bool VqMainView::closeProject(bool force)
{
    if (!force && project && project->modifiedFlag) {
        const wxString question = project->name.empty()
                                      ? wxString(wxS("Project not saved. Save ?"))
                                      : wxS("Project '") + project->name + wxS("' changed. Save ?");
        switch (wxMessageBox(question, wxS("Vanquil"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) {
        case wxYES:
            if (!saveProject())
                return false;
            break;
        case wxCANCEL:
            return false;
        default:
            break;
        }
    }
    // Nothing below can refuse any more. The breakpoints, the tree and the runner let go of the
    // project first, since it is deleted further down.
    breakpointManager.clear();
    breakpointChanged(nullptr, wxString());
    projectView->tree->setRoot(VqProjectNode());
    if (runner)
        runner->setProject(nullptr);
    // The path is needed for the folder watch and the recent list, so this has to run before the
    // delete.
    if (project && !project->dir.empty()) {
        (void)fileChangeNotifier->removePath(wxFileName(project->getFileName()));
        if (wxFileName::FileExists(project->getFileName()))
            addToRecentList(recentProjects, project->getFileName());
    }
    // Goes before the project it was built from.
    delete projectDP;
    projectDP = nullptr;
    delete project;
    // Cleared before refreshCaption, which must not find a pointer to the deleted project.
    project = nullptr;
    refreshCaption();
    auiManager.Update();
    return true;
}

void VqMainView::OnProjectRenameCallBack(wxObject* userData, const wxString& previousPath)
{
    auto* frame = dynamic_cast<VqMainView*>(userData);
    if (!frame)
        return;
    frame->refreshCaption();
    // Neither the old name, now gone, nor the new one, now open, is a recent project.
    for (const wxString& path : {previousPath, frame->project ? frame->project->getFileName() : wxString()}) {
        // Empty for a project that had no path before, or when no project is open.
        if (path.empty())
            continue;
        // Counts down because a removal shifts the later entries. With three entries it visits 2,
        // 1 and 0, and an empty list ends the loop at once without wrapping.
        for (size_t i = frame->recentProjects.GetCount(); i-- > 0;)
            if (frame->recentProjects.GetHistoryFile(i) == path)
                frame->recentProjects.RemoveFileFromHistory(i);
    }
}

void VqMainView::OnViewProject(wxCommandEvent&)
{
    auiManager.GetPane(wxS("projectview")).Show().BestSize(180, 180);
    // Changes to a pane's settings show only after the manager's Update.
    auiManager.Update();
    projectView->SetFocus();
}

void VqMainView::OnUpdateProjectViewCommand(wxUpdateUIEvent& event)
{
    if (!projectView) {
        event.Enable(false);
        return;
    }
    // Locally: unanswered, it must not climb back to this frame.
    if (projectView->tree)
        projectView->tree->GetEventHandler()->ProcessEventLocally(event);
}

void VqMainView::OnEnvProjectClassListChange(wxCommandEvent&)
{
    // Pages that are not scripts fail the cast and are passed over.
    for (size_t i = 0; i < scriptNotebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<VqScriptView*>(scriptNotebook->GetPage(i)))
            view->loadEnvKeywords();
}
