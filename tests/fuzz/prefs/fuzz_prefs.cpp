// Reads any bytes as the preferences file, as the IDE and the runner do at start-up, saves what was
// read and reads it again: every setting comes back as it was saved, texts with "$", "%", quotes and
// line breaks included, whatever the encoding of the file read first, and the installation identifier,
// once made, stays.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "support/preferences_file.h"

#include "ide/vqconfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

// The home and configuration folders, where the preferences file lives, are in this process's
// scratch folder.
void moveHome()
{
    static const bool moved = [] {
        setenv("HOME", fuzz::scratchPath("home/file").parent_path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", fuzz::scratchPath("config/file").parent_path().c_str(), 1);
        return true;
    }();
    (void)moved;
}

auto fields(const Preferences& p)
{
    return std::tie(p.launchKind, p.customLaunch, p.adlExePath, p.markReadOnly, p.autoSaveOnRun, p.breakErrors,
                    p.animate, p.oneWindow, p.showResultsOnTestComplete, p.allowRemoteAgents, p.recordCheckPoint,
                    p.scriptInsertAtCurrent, p.verboseLocator, p.useComponentId, p.autoCheckEnable,
                    p.autoCheckInterval, p.lastCheckDate, p.ignoreUpToBuildNum);
}

auto fields(const EditorPreferences& e)
{
    return std::tie(e.createBackup, e.syntaxHighlight, e.undoAfterSave, e.cursorThroughTabs, e.backspaceUnindent,
                    e.useTab, e.autoIndent, e.lineNumbers, e.findTextAtCursorPosition, e.autoCheckSyntax,
                    e.autoCodeComplete, e.tabSize, e.fontName, e.fontSize);
}

// What is saved from what was read reads back the same.
void checkSaveReadsBack(Preferences& read, EditorPreferences& readEditor, const wxString& uid)
{
    (void)savePreferences(read, readEditor);
    Preferences again;
    EditorPreferences againEditor;
    (void)loadPreferences(again, againEditor);
    fuzz::check(fields(again) == fields(read), "saved preferences read back as they were");
    fuzz::check(fields(againEditor) == fields(readEditor), "saved editor preferences read back as they were");
    wxString uidAgain;
    (void)getUid(uidAgain);
    fuzz::check(uidAgain == uid, "the installation identifier stays");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    moveHome();
    writePreferencesFile(std::string(fuzz::bytesOf(data, size)));

    Preferences read;
    EditorPreferences readEditor;
    (void)loadPreferences(read, readEditor);
    (void)readUpdateHost();
    wxString uid;
    (void)getUid(uid);
    fuzz::check(!uid.empty(), "the installation has an identifier");

    // Text in any encoding: read as the toolkit guesses it, then saved as UTF-8.
    checkSaveReadsBack(read, readEditor, uid);
    return 0;
}

