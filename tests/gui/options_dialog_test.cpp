// The Preferences dialog: its controls over the two preference records, its enable rules, and the
// update check started from its Updates page.
#include "ide/vqconfig.h"
#include "ide/vqoptionsdlg.h"
#include "ide/vqupdate.h"
#include "ide/vqupdatedlg.h"
#include "support/gui_environment.h"
#include "support/http_server.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The names are out of order and differ in case, so sorting shows: by character code they become
// Mono One, Mono Two, mono zero, as capitals come first.
const wxArrayString someFaces()
{
    wxArrayString faces;
    for (const char* face : {"Mono Two", "mono zero", "Mono One"})
        faces.Add(face);
    return faces;
}

// Every field of both records by its key, so that a mismatch names the field.
std::vector<std::string> fieldsOf(const Preferences& p, const EditorPreferences& e)
{
    auto flag = [](const char* key, bool v) { return std::string(key) + "=" + (v ? "1" : "0"); };
    auto number = [](const char* key, long v) { return std::string(key) + "=" + std::to_string(v); };
    auto text = [](const char* key, const wxString& v) { return std::string(key) + "=" + v.ToStdString(); };
    // Only the fields listed here are compared, so one left out could be lost in the dialog or the
    // file without any test noticing.
    return {number("Runner/Launch", p.launchKind), text("Runner/CustomLaunch", p.customLaunch),
            text("Runner/ADLExePath", p.adlExePath), flag("Runner/MarkReadOnly", p.markReadOnly),
            flag("Runner/AutoSaveOnRun", p.autoSaveOnRun), flag("Runner/BreakErrors", p.breakErrors),
            flag("Runner/Animate", p.animate), flag("Runner/OneWindow", p.oneWindow),
            flag("Runner/ShowResultsOnTestComplete", p.showResultsOnTestComplete),
            flag("Record/RecordCheckPoint", p.recordCheckPoint),
            flag("Record/ScriptInsertAtCurrent", p.scriptInsertAtCurrent),
            flag("Record/VerboseLocator", p.verboseLocator), flag("Record/UseComponentId", p.useComponentId),
            flag("Updates/AutoCheckEnable", p.autoCheckEnable),
            number("Updates/AutoCheckInterval", p.autoCheckInterval), text("Updates/LastCheckDate", p.lastCheckDate),
            number("Updates/IgnoreUpToBuildNum", p.ignoreUpToBuildNum),
            flag("Editor/CreateBackup", e.createBackup), flag("Editor/SyntaxHighlight", e.syntaxHighlight),
            flag("Editor/UndoAfterSave", e.undoAfterSave), flag("Editor/CursorThroughTabs", e.cursorThroughTabs),
            flag("Editor/BackspaceUnindent", e.backspaceUnindent), flag("Editor/UseTab", e.useTab),
            flag("Editor/AutoIndent", e.autoIndent), flag("Editor/LineNumbers", e.lineNumbers),
            flag("Editor/FindTextAtCursorPosition", e.findTextAtCursorPosition),
            flag("Editor/AutoCheckSyntax", e.autoCheckSyntax), flag("Editor/AutoCodeComplete", e.autoCodeComplete),
            number("Editor/TabSize", e.tabSize), text("Editor/FontName", e.fontName),
            number("Editor/FontSize", e.fontSize)};
}

// Records whose every flag is `on` or its opposite in turn, so that two controls swapped show.
void fillRecords(Preferences& p, EditorPreferences& e, bool on)
{
    // Each text and number below differs between the two values of on, so a second pass cannot
    // succeed on what the first one left behind.
    p.launchKind = on ? lkFirefox : lkSafari;
    p.customLaunch = on ? wxS("my browser %u") : wxS("other $HOME");
    p.adlExePath = on ? wxS("/opt/adl x/adl") : wxS("/usr/bin/adl");
    bool* flags[] = {&p.markReadOnly, &p.autoSaveOnRun, &p.breakErrors, &p.animate, &p.oneWindow,
                     &p.showResultsOnTestComplete, &p.recordCheckPoint, &p.scriptInsertAtCurrent, &p.verboseLocator,
                     &p.useComponentId, &p.autoCheckEnable, &e.createBackup, &e.syntaxHighlight, &e.undoAfterSave,
                     &e.cursorThroughTabs, &e.backspaceUnindent, &e.useTab, &e.autoIndent, &e.lineNumbers,
                     &e.findTextAtCursorPosition, &e.autoCheckSyntax, &e.autoCodeComplete};
    bool value = on;
    // The value flips with each step, so neighbours in the array differ. With on true,
    // markReadOnly is true and autoSaveOnRun false. A flag inserted in the middle turns over all
    // that follow, and tests that expect particular values depend on this order.
    for (bool* flag : flags) {
        *flag = value;
        value = !value;
    }
    p.autoCheckInterval = on ? 30 : 2;
    p.lastCheckDate = on ? wxS("2026-01-31") : wxS("");
    p.ignoreUpToBuildNum = on ? 3700 : 3583;
    e.tabSize = on ? 8 : 2;
    e.fontName = on ? wxS("Mono Two") : wxS("mono zero");
    e.fontSize = on ? 14 : 9;
}

// Delivers the event alone and does not change the control. A check box's present state is copied
// into the event, so the caller has to set it first.
void click(wxWindow* control, wxEventType type)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
        event.SetInt(check->GetValue());
    control->GetEventHandler()->ProcessEvent(event);
}

// Setting a radio button from code sends no event, so the dialog would not react without the one
// delivered here.
void selectRadio(wxRadioButton* radio)
{
    radio->SetValue(true);
    click(radio, wxEVT_RADIOBUTTON);
}

// Calls the dialog's activation handler directly, so the tests do not depend on which window the
// desktop makes active.
void activate(VqOptionsDlg& dialog, bool active)
{
    wxActivateEvent event(wxEVT_ACTIVATE, active, dialog.GetId());
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
}

bool runWithAnswer(Preferences& p, EditorPreferences& e, const std::function<void(VqOptionsDlg&)>& answer,
                   wxArrayString faces = someFaces())
{
    // The hook has to exist before execute() starts the modal dialog, because it is what answers
    // and ends it. The records are changed in place, and the result tells whether the dialog was
    // ended with OK.
    ModalAnswer<VqOptionsDlg> hook(answer);
    VqOptionsDlg dialog(nullptr, faces);
    return dialog.execute(p, e);
}

// Ends the modal dialog with the OK code directly, with no click on the button.
void pressOk(VqOptionsDlg& d)
{
    d.EndModal(wxID_OK);
}

} // namespace

TEST(OptionsDialog, OkRoundTripsEveryFieldThroughTheFile)
{
    // Two passes with opposite values put every flag through the dialog and the file both as true
    // and as false.
    for (const bool on : {true, false}) {
        Preferences p;
        EditorPreferences e;
        fillRecords(p, e, on);
        const std::vector<std::string> before = fieldsOf(p, e);
        ASSERT_TRUE(runWithAnswer(p, e, pressOk)) << on;
        EXPECT_EQ(fieldsOf(p, e), before);
        savePreferences(p, e);
        // Reading into new records means that the values compared come from the file and not from
        // the records just saved.
        Preferences loaded;
        EditorPreferences loadedEditor;
        loadPreferences(loaded, loadedEditor);
        EXPECT_EQ(fieldsOf(loaded, loadedEditor), before);
    }
    // The file outlasts this test, so it is replaced by a small one that leaves the automatic
    // update check off.
    writePreferencesFile("[Updates]\nAutoCheckEnable=0\n");
}

TEST(OptionsDialog, ControlsShowTheRecords)
{
    Preferences p;
    EditorPreferences e;
    fillRecords(p, e, true);
    runWithAnswer(p, e, [](VqOptionsDlg& d) {
        EXPECT_TRUE(d.launchFirefoxRadio->GetValue());
        EXPECT_EQ(d.customLaunchText->GetValue(), "my browser %u");
        EXPECT_EQ(d.adlPathText->GetValue(), "/opt/adl x/adl");
        EXPECT_EQ(d.locatorPropertyBox->GetSelection(), 0);
        EXPECT_EQ(d.locatorLengthBox->GetSelection(), 1);
        // These two are neighbours in fillRecords and so hold opposite values. Controls tied to
        // each other's field would fail here.
        EXPECT_TRUE(d.markReadOnlyCheck->GetValue());
        EXPECT_FALSE(d.autoSaveCheck->GetValue());
        EXPECT_EQ(d.fontChoice->GetStringSelection(), "Mono Two");
        EXPECT_EQ(d.fontSizeSpin->GetValue(), 14);
        EXPECT_EQ(d.tabSizeSpin->GetValue(), 8);
        EXPECT_EQ(d.intervalSpin->GetValue(), 30);
        EXPECT_EQ(d.notebook->GetSelection(), 0);
        pressOk(d);
    });
}

// Edits made in the dialog, then Cancel or the close box: both records stay as they were.
TEST(OptionsDialog, CancelAndCloseBoxChangeNothing)
{
    const std::function<void(VqOptionsDlg&)> endings[] = {
        [](VqOptionsDlg& d) { d.EndModal(wxID_CANCEL); },
        [](VqOptionsDlg& d) { d.Close(); },
    };
    for (const auto& end : endings) {
        Preferences p;
        EditorPreferences e;
        fillRecords(p, e, true);
        const std::vector<std::string> before = fieldsOf(p, e);
        // Each edit departs from what fillRecords stored: Firefox becomes custom, the tab size
        // goes from 8 to 3, and entry 2 of the sorted faces is "mono zero" instead of "Mono Two".
        // A value that leaked into the records would therefore show.
        EXPECT_FALSE(runWithAnswer(p, e, [&end](VqOptionsDlg& d) {
            selectRadio(d.launchCustomRadio);
            d.customLaunchText->ChangeValue("changed");
            d.markReadOnlyCheck->SetValue(false);
            d.fontChoice->SetSelection(2);
            d.tabSizeSpin->SetValue(3);
            d.locatorLengthBox->SetSelection(0);
            end(d);
        }));
        EXPECT_EQ(fieldsOf(p, e), before);
    }
}

TEST(OptionsDialog, LaunchKindSelectsItsButtonAndUnknownOnesStoreDefault)
{
    struct Case {
        int stored;
        int shown;
        LaunchKind result;
    };
    // The stored number is cast to the enumeration unchecked, so values such as 7 and -1 reach the
    // dialog. They show the default button, and OK then stores lkDefault in their place. The same
    // happens to 1.
    const Case cases[] = {
        {0, VqOptionsDlg::ID_LAUNCH_DEFAULT, lkDefault},   {1, VqOptionsDlg::ID_LAUNCH_DEFAULT, lkDefault},
        {2, VqOptionsDlg::ID_LAUNCH_FIREFOX, lkFirefox},   {3, VqOptionsDlg::ID_LAUNCH_SAFARI, lkSafari},
        {4, VqOptionsDlg::ID_LAUNCH_CUSTOM, lkCustom},     {7, VqOptionsDlg::ID_LAUNCH_DEFAULT, lkDefault},
        {-1, VqOptionsDlg::ID_LAUNCH_DEFAULT, lkDefault},
    };
    for (const Case& c : cases) {
        Preferences p;
        EditorPreferences e;
        p.launchKind = static_cast<LaunchKind>(c.stored);
        int shown = 0;
        runWithAnswer(p, e, [&shown](VqOptionsDlg& d) {
            // Finds the button that is on. The result stays 0 if there is none and becomes -1 when
            // a second one is found, so anything but exactly one selection fails the comparison.
            for (wxRadioButton* r :
                 {d.launchDefaultRadio, d.launchSafariRadio, d.launchFirefoxRadio, d.launchCustomRadio})
                if (r->GetValue())
                    shown = shown ? -1 : r->GetId();
            pressOk(d);
        });
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(p.launchKind, c.result) << c.stored;
    }
}

TEST(OptionsDialog, FontListInCodeOrderAndUnknownNamesTakeTheFirstFace)
{
    wxArrayString faces;
    // The pairs differ only in case. A sort that ignored case would put "a mono" next to "A Mono",
    // while code order places all capitals first.
    for (const char* face : {"b mono", "B Mono", "a mono", "A Mono", "Z Mono"})
        faces.Add(face);
    VqOptionsDlg dialog(nullptr, faces);
    const wxArrayString entries = dialog.fontChoice->GetStrings();
    EXPECT_EQ(std::vector<wxString>(entries.begin(), entries.end()),
              (std::vector<wxString>{"A Mono", "B Mono", "Z Mono", "a mono", "b mono"}));
    // The dialog has not been executed yet, so this is the selection it is built with.
    EXPECT_EQ(dialog.fontChoice->GetSelection(), 0);
    EXPECT_EQ(dialog.fontChoice->GetName(), "ChoiceEditFont");

    struct Case {
        const char* stored;
        wxArrayString faces;
        const char* result;
    };
    // "Courier" is not among the faces, so the first sorted one, "Mono One", is stored instead.
    // With no faces at all there is nothing to choose and the stored name stays as it was.
    const Case cases[] = {
        {"Mono One", someFaces(), "Mono One"},
        {"Courier", someFaces(), "Mono One"},
        {"mono one", someFaces(), "Mono One"},
        {"Mono Two", someFaces(), "Mono Two"},
        {"Courier", wxArrayString(), "Courier"},
    };
    for (const Case& c : cases) {
        Preferences p;
        EditorPreferences e;
        e.fontName = c.stored;
        runWithAnswer(p, e, pressOk, c.faces);
        EXPECT_EQ(e.fontName, c.result) << c.stored;
    }
}

TEST(OptionsDialog, SystemFacesAreFixedWidth)
{
    const wxArrayString faces = VqOptionsDlg::fixedWidthFaces();
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(faces.empty());
    for (const wxString& face : faces)
        EXPECT_TRUE(wxFont(wxFontInfo(12).FaceName(face)).IsFixedWidth()) << face;
}

TEST(OptionsDialog, EnableRulesOnActivationAndClicks)
{
    struct Case {
        LaunchKind kind;
        bool autoCheck;
    };
    // The three cases cover a custom and a fixed browser, and the update check both on and off.
    for (const Case c : {Case{lkCustom, false}, Case{lkFirefox, true}, Case{lkDefault, false}}) {
        Preferences p;
        EditorPreferences e;
        p.launchKind = c.kind;
        p.autoCheckEnable = c.autoCheck;
        p.autoCheckInterval = 12;
        runWithAnswer(p, e, [&c](VqOptionsDlg& d) {
            // The rules are applied by the activation handler, so it has to run before the first
            // look at the controls.
            activate(d, true);
            const bool custom = c.kind == lkCustom;
            EXPECT_EQ(d.customLaunchText->IsEnabled(), custom);
            EXPECT_EQ(d.customBrowseButton->IsEnabled(), custom);
            EXPECT_EQ(d.intervalSpin->IsEnabled(), c.autoCheck);
            EXPECT_EQ(d.intervalLabel->IsEnabled(), c.autoCheck);
            EXPECT_TRUE(d.adlPathText->IsEnabled());
            EXPECT_TRUE(d.adlBrowseButton->IsEnabled());
            // Moves to the opposite kind, so the custom field and its button must each change
            // state in every case.
            selectRadio(custom ? d.launchSafariRadio : d.launchCustomRadio);
            EXPECT_EQ(d.customLaunchText->IsEnabled(), !custom);
            EXPECT_EQ(d.customBrowseButton->IsEnabled(), !custom);
            // The new state is set first because click() copies it into the event.
            d.autoUpdateCheck->SetValue(!c.autoCheck);
            click(d.autoUpdateCheck, wxEVT_CHECKBOX);
            EXPECT_EQ(d.intervalSpin->IsEnabled(), !c.autoCheck);
            // Losing activation applies the rules again, from the controls.
            activate(d, false);
            EXPECT_EQ(d.customLaunchText->IsEnabled(), !custom);
            EXPECT_EQ(d.intervalLabel->IsEnabled(), !c.autoCheck);
            // Leaves the check off in every case, which disables the interval before OK and fixes
            // the values expected after the dialog.
            d.autoUpdateCheck->SetValue(false);
            click(d.autoUpdateCheck, wxEVT_CHECKBOX);
            pressOk(d);
        });
        // A disabled interval is still written back.
        EXPECT_EQ(p.autoCheckInterval, 12);
        EXPECT_FALSE(p.autoCheckEnable);
    }
}

// The chooser's file replaces the field with its full path on OK only.
TEST(OptionsDialog, BrowseThenOkStoresTheFullPath)
{
    TempDir dir;
    // The space in the name shows that the path is stored whole, without being split or quoted.
    const std::filesystem::path file = dir / "my adl";
    std::ofstream(file) << "#!/bin/sh\n";
    struct Case {
        int button;
        int ending;
        wxString adl;
        wxString custom;
    };
    const Case cases[] = {
        {VqOptionsDlg::ID_BROWSE_ADL, wxID_OK, file.string(), "custom"},
        {VqOptionsDlg::ID_BROWSE_CUSTOM, wxID_OK, "adl", file.string()},
        {VqOptionsDlg::ID_BROWSE_ADL, wxID_CANCEL, "adl", "custom"},
    };
    for (const Case& c : cases) {
        Preferences p;
        EditorPreferences e;
        p.adlExePath = "adl";
        p.customLaunch = "custom";
        // With the custom kind stored, the custom field and its browse button belong to the active
        // choice.
        p.launchKind = lkCustom;
        wxString message;
        runWithAnswer(p, e, [&](VqOptionsDlg& d) {
            // The toolkit's file dialog passes the modal hook twice: the first call answers.
            bool answered = false;
            // This second hook lives inside the answer to the options dialog and handles only file
            // dialogs, so the two do not get in each other's way.
            ModalAnswer<wxFileDialog> choose([&](wxFileDialog& chooser) {
                // exchange returns the earlier value while setting the new one, so the first call
                // goes on and the second leaves here.
                if (std::exchange(answered, true))
                    return;
                message = chooser.GetMessage();
                chooser.SetPath(file.string());
                // The chooser may take up a path only after some events have run. Ending it sooner
                // could return without the chosen file.
                EXPECT_TRUE(runEventsUntil([&] { return chooser.GetPath() == file.string(); }));
                chooser.EndModal(c.ending);
            });
            // The click returns once the chooser has ended. OK is then pressed in every case, so
            // in the last row it is the cancelled chooser alone that keeps the old paths.
            click(d.FindWindow(c.button), wxEVT_BUTTON);
            pressOk(d);
        });
        EXPECT_EQ(message, c.button == VqOptionsDlg::ID_BROWSE_ADL ? "Find ADL executable..." : "Find executable...");
        EXPECT_EQ(p.adlExePath, c.adl);
        EXPECT_EQ(p.customLaunch, c.custom);
    }
}

TEST(OptionsDialog, LastCheckLine)
{
    struct Case {
        const char* stored;
        const char* shown;
    };
    // A missing date, a text that is no date and a day that does not exist all count as never
    // checked. A valid date is shown with its weekday and without a leading zero.
    const Case cases[] = {
        {"", "Last checked: Never"},
        {"not a date", "Last checked: Never"},
        {"2026-02-30", "Last checked: Never"},
        {"2026-12-05", "Last checked: Sat, 5 December 2026"},
    };
    // The dialog takes this date from the global preferences when it is built, not from the
    // records given to execute(). They are put back at the end, which is reached even if an
    // expectation fails.
    const Preferences saved = prefs;
    for (const Case& c : cases) {
        prefs.lastCheckDate = c.stored;
        VqOptionsDlg dialog(nullptr, someFaces());
        EXPECT_EQ(dialog.lastCheckText->GetLabel(), c.shown) << c.stored;
    }
    prefs = saved;
}

TEST(OptionsDialog, EachPageScreenshot)
{
    Preferences p;
    EditorPreferences e;
    loadPreferences(p, e);
    const Preferences saved = prefs;
    prefs.lastCheckDate = "2026-12-05";
    // Built without a list of faces, unlike the dialogs in the other tests, so the pictures show
    // what the dialog chooses by itself.
    VqOptionsDlg dialog(nullptr);
    ModalAnswer<VqOptionsDlg> hook([](VqOptionsDlg& d) { d.EndModal(wxID_CANCEL); });
    // Executed once and cancelled by the hook, so that the controls are filled from the records.
    // The dialog is then shown again without being modal, which lets the test go on and take its
    // pictures.
    dialog.execute(p, e);
    dialog.Show();
    // Applies the enable rules, so that the pictures show the right controls greyed out.
    activate(dialog, true);
    const char* pages[] = {"Runner", "Browser", "Recorder", "Editor", "Updates"};
    // The index chooses the page and the name goes only into the picture's file name, so the array
    // has to keep the order of the pages.
    for (size_t i = 0; i < WXSIZEOF(pages); ++i) {
        dialog.notebook->SetSelection(i);
        saveScreenshot(&dialog, std::string("OptionsDialog.") + pages[i]);
    }
    prefs = saved;
}
