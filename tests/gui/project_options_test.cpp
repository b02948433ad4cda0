// The Project Options dialog over a project's options.
#include "ide/vqprojectoptionsdlg.h"
#include "support/gui_environment.h"
#include "vqproject.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using Type = VqProjectOptions::AppLoadType;

std::unique_ptr<VqProject> newProject()
{
    auto project = std::make_unique<VqProject>();
    project->create();
    return project;
}

// A project saved in the folder, so that paths are relative to it.
std::unique_ptr<VqProject> savedProject(const TempDir& dir)
{
    auto project = newProject();
    EXPECT_TRUE(project->save(wxString((dir / "suite.vqp").string())));
    return project;
}

// Setting the value in code sends no selection event, so the event is sent by hand to make the
// dialog update its rows. The list is indexed by the enumeration value, so its order must follow
// that of AppLoadType.
void selectType(VqProjectOptionsDlg& d, Type type)
{
    d.appTypeCombo->SetValue(VqProjectOptionsDlg::appTypeList[type]);
    wxCommandEvent event(wxEVT_COMBOBOX, VqProjectOptionsDlg::ID_APP_TYPE);
    event.SetEventObject(d.appTypeCombo);
    d.GetEventHandler()->ProcessEvent(event);
}

// As with the combo box, SetValue alone sends no event, and the dialog's reaction to the choice
// would not run.
void selectRadio(VqProjectOptionsDlg& d, wxRadioButton* radio)
{
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    d.GetEventHandler()->ProcessEvent(event);
}

// The hook has to be in place before execute() opens the dialog. The answer must end the dialog
// itself; the result is then true for OK and false for a cancelled dialog.
bool runWithAnswer(VqProject& project, const std::function<void(VqProjectOptionsDlg&)>& answer)
{
    ModalAnswer<VqProjectOptionsDlg> hook(answer);
    VqProjectOptionsDlg dialog(&project, nullptr);
    return dialog.execute();
}

// Answers the file chooser with the path and records where it started.
class ChooserAnswer {
public:
    // The hook's lambda holds a pointer to this object, so the object must stay where it was built
    // for as long as a chooser may open. The chosen path is copied into the lambda.
    explicit ChooserAnswer(const std::filesystem::path& chosen)
        : hook([this, chosen](wxFileDialog& chooser) {
              // The toolkit's file dialog passes the modal hook twice: the first call answers.
              if (std::exchange(answered, true))
                  return;
              // Read before SetPath, which would move the chooser to the folder of the chosen
              // file.
              startFolder = chooser.GetDirectory();
              wildcard = chooser.GetWildcard();
              chooser.SetPath(chosen.string());
              // The chooser reads the folder before it takes the path, slowly on a loaded machine.
              EXPECT_TRUE(runEventsUntil([&] { return chooser.GetPath() == chosen.string(); }, std::chrono::seconds(60)));
              // Closing waits for the path above, or the dialog could read an empty or older
              // choice.
              chooser.EndModal(wxID_OK);
          })
    {
    }
    // Doubles as proof for the tests that a chooser was opened at all.
    bool answered = false;
    wxString startFolder;
    wxString wildcard;

private:
    // Declared last so that the members its lambda writes are built before the hook and destroyed
    // after it.
    ModalAnswer<wxFileDialog> hook;
};

void clickBrowse(VqProjectOptionsDlg& d)
{
    wxCommandEvent event(wxEVT_BUTTON, VqProjectOptionsDlg::ID_BROWSE);
    event.SetEventObject(d.appUrlButton);
    d.GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(ProjectOptionsDialog, ProjectWithoutOptionsShowsTheDefaults)
{
    auto project = newProject();
    VqProjectOptionsDlg d(project.get(), nullptr);
    EXPECT_EQ(d.GetTitle(), "Project Options");
    EXPECT_TRUE(d.launchBrowserCheck->GetValue());
    EXPECT_TRUE(d.closeBrowserCheck->GetValue());
    EXPECT_TRUE(d.waitForAgentCheck->GetValue());
    EXPECT_FALSE(d.allowMultiCheck->GetValue());
    EXPECT_TRUE(d.allowMultiCheck->IsEnabled());
    EXPECT_TRUE(d.acceptWhenLaunchedRadio->GetValue());
    EXPECT_EQ(d.appTypeCombo->GetValue(), "In browser application (Vanquil Agent embedded)");
    EXPECT_EQ(d.appUrlLabel->GetLabel(), "&Application URL or File");
    EXPECT_EQ(d.sdkCombo->GetValue(), "3.2");
    EXPECT_EQ(d.sdkCombo->GetCount(), 8u);
    // Filling the controls from the defaults must not count as a change to the project.
    EXPECT_FALSE(project->modifiedFlag);
}

TEST(ProjectOptionsDialog, AlwaysAcceptForcesAndLocksMultipleConnections)
{
    auto project = newProject();
    VqProjectOptionsDlg d(project.get(), nullptr);
    selectRadio(d, d.acceptAlwaysRadio);
    EXPECT_TRUE(d.allowMultiCheck->GetValue());
    EXPECT_FALSE(d.allowMultiCheck->IsEnabled());
    selectRadio(d, d.acceptWhenLaunchedRadio);
    // Going back unlocks the box but does not restore its earlier state: it was clear at first,
    // was ticked by force, and stays ticked.
    EXPECT_TRUE(d.allowMultiCheck->GetValue());
    EXPECT_TRUE(d.allowMultiCheck->IsEnabled());

    // Here the state comes from the stored option and no radio event is sent, so the constructor
    // must apply the same rule by itself.
    project->options()->acceptConnectionAlways(true);
    VqProjectOptionsDlg stored(project.get(), nullptr);
    EXPECT_TRUE(stored.acceptAlwaysRadio->GetValue());
    EXPECT_TRUE(stored.allowMultiCheck->GetValue());
    EXPECT_FALSE(stored.allowMultiCheck->IsEnabled());
}

TEST(ProjectOptionsDialog, RowsAndLabelPerLoadType)
{
    struct Case {
        Type type;
        bool remoteLoader;
        bool sdk;
        bool browse;
        const char* label;
    };
    const Case cases[] = {
        {VqProjectOptions::altStandalone, false, false, true, "&Application URL or File"},
        {VqProjectOptions::altUseLoader, false, true, true, "&Application SWF File"},
        {VqProjectOptions::altRemoteLoader, true, false, false, "&Application SWF File URL"},
        {VqProjectOptions::altAir, false, false, true, "&Application XML File"},
        {VqProjectOptions::altExecCommand, false, false, true, "&Application File"},
    };
    auto project = newProject();
    VqProjectOptionsDlg d(project.get(), nullptr);
    d.Show();
    // Typed once, before the types are switched. Every case then checks that hiding or relabelling
    // a row does not lose what was entered.
    d.appUrlText->ChangeValue("app text");
    d.loaderUrlText->ChangeValue("loader text");
    // All cases use one dialog, so each also has to undo the one before: altRemoteLoader must hide
    // the SDK row that altUseLoader has just shown.
    for (const Case& c : cases) {
        selectType(d, c.type);
        EXPECT_EQ(d.typeRowsSizer->IsShown(d.remoteLoaderRow), c.remoteLoader) << c.type;
        EXPECT_EQ(d.typeRowsSizer->IsShown(d.sdkRow), c.sdk) << c.type;
        EXPECT_EQ(d.appUrlButton->IsShown(), c.browse) << c.type;
        EXPECT_FALSE(d.loaderUrlButton->IsShown()) << c.type;
        EXPECT_EQ(d.appUrlLabel->GetLabel(), c.label) << c.type;
        EXPECT_EQ(d.appUrlText->GetValue(), "app text");
        EXPECT_EQ(d.loaderUrlText->GetValue(), "loader text");
    }
    for (const Type type : {VqProjectOptions::altUseLoader, VqProjectOptions::altRemoteLoader}) {
        selectType(d, type);
        saveScreenshot(&d, "ProjectOptionsDialog.LoadType" + std::to_string(type));
    }
}

TEST(ProjectOptionsDialog, OkWritesTheOptionsAndTheSdkOnlyForTheLocalLoader)
{
    struct Case {
        Type type;
        const char* storedSdk;
        const char* resultSdk;
    };
    // The dialog is always set to 4.1, but only altUseLoader may write it. With altAir a stored
    // 3.0 stays 3.0, and an empty version stays empty instead of picking up the list's value.
    const Case cases[] = {
        {VqProjectOptions::altAir, "3.0", "3.0"},
        {VqProjectOptions::altAir, "", ""},
        {VqProjectOptions::altUseLoader, "3.0", "4.1"},
        {VqProjectOptions::altUseLoader, "", "4.1"},
    };
    for (const Case& c : cases) {
        auto project = newProject();
        // An empty string means that the option is never set, which is not the same as setting it
        // to nothing.
        if (*c.storedSdk)
            project->options()->sdkVer(c.storedSdk);
        // Setting the option above may have marked the project, so the flag is cleared to make the
        // check at the end prove that OK set it.
        project->modifiedFlag = false;
        EXPECT_TRUE(runWithAnswer(*project, [&c](VqProjectOptionsDlg& d) {
            selectType(d, c.type);
            d.sdkCombo->SetValue("4.1");
            d.appUrlText->ChangeValue("app.swf");
            d.loaderUrlText->ChangeValue("http://host/VanquilLoader.html");
            d.launchBrowserCheck->SetValue(false);
            d.waitForAgentCheck->SetValue(false);
            selectRadio(d, d.acceptAlwaysRadio);
            d.EndModal(wxID_OK);
        }));
        VqProjectOptions& o = *project->options();
        EXPECT_EQ(o.appLoadType(), c.type);
        EXPECT_EQ(o.sdkVer(), c.resultSdk) << c.type << " " << c.storedSdk;
        EXPECT_EQ(o.launchParam(), "app.swf");
        EXPECT_EQ(o.loaderURL(), "http://host/VanquilLoader.html");
        EXPECT_FALSE(o.launchBrowser());
        EXPECT_FALSE(o.waitForAgent());
        // The answer never touched this box, so it keeps its default while its neighbours change.
        EXPECT_TRUE(o.closeBrowser());
        EXPECT_TRUE(o.acceptConnectionAlways());
        // Not ticked by the answer either: it follows from choosing to accept always.
        EXPECT_TRUE(o.allowMultiConnection());
        EXPECT_TRUE(project->modifiedFlag);
    }
}

TEST(ProjectOptionsDialog, CancelLeavesTheProjectUnmodified)
{
    auto project = newProject();
    project->options()->launchParam("kept");
    project->modifiedFlag = false;
    EXPECT_FALSE(runWithAnswer(*project, [](VqProjectOptionsDlg& d) {
        selectType(d, VqProjectOptions::altExecCommand);
        d.appUrlText->ChangeValue("changed");
        d.closeBrowserCheck->SetValue(false);
        // Closing the window counts as cancelling, so none of the three edits above may reach the
        // project.
        d.Close();
    }));
    EXPECT_FALSE(project->modifiedFlag);
    EXPECT_EQ(project->options()->launchParam(), "kept");
    EXPECT_EQ(project->options()->appLoadType(), VqProjectOptions::altStandalone);
}

// A version the list does not offer is shown as it is and written back unchanged.
TEST(ProjectOptionsDialog, UnknownSdkVersionIsKept)
{
    auto project = newProject();
    project->options()->appLoadType(VqProjectOptions::altUseLoader);
    // The list offers 8 versions without 4.6, so the dialog adds it as a ninth entry.
    project->options()->sdkVer("4.6");
    EXPECT_TRUE(runWithAnswer(*project, [](VqProjectOptionsDlg& d) {
        EXPECT_EQ(d.sdkCombo->GetValue(), "4.6");
        EXPECT_EQ(d.sdkCombo->GetCount(), 9u);
        d.EndModal(wxID_OK);
    }));
    EXPECT_EQ(project->options()->sdkVer(), "4.6");
}

TEST(ProjectOptionsDialog, ChooserGivesPathsRelativeToTheProject)
{
    TempDir dir;
    // Both the folder and the file name contain a space, which makes the quoting visible.
    std::filesystem::create_directories(dir / "my app");
    const std::filesystem::path chosen = dir / "my app" / "run me";
    std::ofstream(chosen) << "x";
    struct Case {
        bool saved;
        Type type;
        std::string result;
        const char* filter;
    };
    // Only altExecCommand puts quotes around the path, so that a space does not split the command.
    // The path is relative once the project is saved; an unsaved project has no folder to start
    // from and keeps the full path.
    const Case cases[] = {
        {true, VqProjectOptions::altExecCommand, "\"my app/run me\"", "All files (*)|*"},
        {true, VqProjectOptions::altUseLoader, "my app/run me", "SWF Files (*.swf)|*.swf|All files (*)|*"},
        {false, VqProjectOptions::altExecCommand, "\"" + chosen.string() + "\"", "All files (*)|*"},
        {false, VqProjectOptions::altAir, chosen.string(), "XML Files (*.xml)|*.xml|All files (*)|*"},
    };
    for (const Case& c : cases) {
        auto project = c.saved ? savedProject(dir) : newProject();
        project->options()->appLoadType(c.type);
        ChooserAnswer chooser(chosen);
        wxString text;
        runWithAnswer(*project, [&text](VqProjectOptionsDlg& d) {
            clickBrowse(d);
            // Copied while the dialog is still open, because its controls are gone after
            // execute(). Ending with Cancel is enough, as only the text field is of interest.
            text = d.appUrlText->GetValue();
            d.EndModal(wxID_CANCEL);
        });
        EXPECT_TRUE(chooser.answered);
        EXPECT_EQ(text, c.result) << c.saved << " " << c.type;
        EXPECT_EQ(chooser.wildcard, c.filter) << c.type;
    }
}

// A relative application path starts the chooser in its folder beside the project.
TEST(ProjectOptionsDialog, ChooserStartsInTheApplicationsFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    auto project = savedProject(dir);
    project->options()->appLoadType(VqProjectOptions::altUseLoader);
    // The detour through ".." has to be resolved, since the chooser is expected to start in plain
    // "bin".
    project->options()->launchParam("bin/../bin/app.swf");
    ChooserAnswer chooser(dir / "bin" / "other.swf");
    // Written after the hook is set up but before the dialog runs, so the file exists by the time
    // the chooser is given its path.
    std::ofstream(dir / "bin" / "other.swf") << "x";
    wxString text;
    runWithAnswer(*project, [&text](VqProjectOptionsDlg& d) {
        clickBrowse(d);
        text = d.appUrlText->GetValue();
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(chooser.startFolder, (dir / "bin").string());
    EXPECT_EQ(text, "bin/other.swf");
}
