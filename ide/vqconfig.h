#pragma once
// The user's runner, recorder, editor and update settings, kept in the preferences file between
// runs of the program. Every read has a default; an absent or unreadable value falls back to it.

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxFileConfig;

enum LaunchKind : int32_t { lkDefault = 0, lkMicrosoftIE = 1, lkFirefox = 2, lkSafari = 3, lkCustom = 4 };

struct Preferences {
    LaunchKind launchKind = lkDefault;
    wxString customLaunch;
    wxString adlExePath;
    bool markReadOnly = false;
    bool autoSaveOnRun = false;
    bool breakErrors = false;
    bool animate = false;
    bool oneWindow = false;
    bool showResultsOnTestComplete = false;
    // The agent server listens on every address, not the loopback one only: the handshake carries
    // no credential, so any peer that reaches the port can drive the runner.
    bool allowRemoteAgents = false;
    bool recordCheckPoint = false;
    bool scriptInsertAtCurrent = false;
    bool verboseLocator = false;
    bool useComponentId = false;
    bool autoCheckEnable = false;
    int32_t autoCheckInterval = 0;  // days
    wxString lastCheckDate;         // "%Y-%m-%d" or empty
    int32_t ignoreUpToBuildNum = 0;
};

struct EditorPreferences {
    bool createBackup = false;
    bool syntaxHighlight = false;
    bool undoAfterSave = false;
    bool cursorThroughTabs = false;
    bool backspaceUnindent = false;
    bool useTab = false;
    bool autoIndent = false;
    bool lineNumbers = false;
    bool findTextAtCursorPosition = false;
    bool autoCheckSyntax = false;
    bool autoCodeComplete = false;
    int32_t tabSize = 0;  // columns
    wxString fontName;
    int32_t fontSize = 0;  // points
};

extern Preferences prefs;
extern EditorPreferences editPrefs;

bool loadPreferences(Preferences& p, EditorPreferences& e);
bool savePreferences(Preferences& p, EditorPreferences& e);
// Writes only the last check date and the build the user ignores.
bool saveUpdateOptions(Preferences& p);
bool resetUpdateIgnoreUpToBuildNum();
bool setUpdateIgnoreUpToBuildNum(int32_t build);
// The installation identifier, created and stored on first use.
bool getUid(wxString& uid);
std::wstring findADLExePath();
// The update-check service's host, "name" or "name:port"; empty when none is configured.
wxString readUpdateHost();

// The preferences file at its root; the IDE reads and writes its desktop keys through it too.
std::unique_ptr<wxFileConfig> openConfig();
// The files openConfig reads: the user's, then the system's.
std::vector<wxString> preferencesFiles();
// A whole number, else the default; a word or a fraction counts as absent.
int32_t readInt(wxFileConfig& config, const wchar_t* key, int32_t def);
bool readFlag(wxFileConfig& config, const wchar_t* key, bool def);
wxString readText(wxFileConfig& config, const wchar_t* key, const wxString& def);
// Written so that readText gives the text back as it was, "$" and "%" included.
void writeText(wxFileConfig& config, const wchar_t* key, const wxString& value);
