#include "ide/vqconfig.h"

#include "omrellib/_debug.h"
#include "omrellib/_misc.h"
#include "vqversion.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>

#include <memory>

DBG_UNIT_REGISTER()

Preferences prefs;
EditorPreferences editPrefs;

namespace {

// The update check's worker and the main thread both write the file.
wxCriticalSection configLock;

const wchar_t* const launchKindNames[] = {L"Default", L"MicrosoftIE", L"Firefox", L"Safari", L"Custom"};

// Reads expand environment references; a "$" or "%" the user saved is escaped so that it comes back as it was.
wxString escapeExpansion(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text) {
        // A backslash before them only escapes; every other backslash reads as itself.
        if (c == '$' || c == '%')
            out += '\\';
        out += c;
    }
    return out;
}

void writeInt(wxFileConfig& config, const wchar_t* key, int32_t value)
{
    config.Write(key, static_cast<long>(value));
}

void writeFlag(wxFileConfig& config, const wchar_t* key, bool value)
{
    config.Write(key, value ? 1L : 0L);
}

void writeUpdateKeys(wxFileConfig& config, const Preferences& p)
{
    writeText(config, L"Updates/LastCheckDate", p.lastCheckDate);
    writeInt(config, L"Updates/IgnoreUpToBuildNum", p.ignoreUpToBuildNum);
}

} // namespace

void writeText(wxFileConfig& config, const wchar_t* key, const wxString& value)
{
    config.Write(key, escapeExpansion(value));
}

std::unique_ptr<wxFileConfig> openConfig()
{
    // The file lives where the desktop's base directories put configuration: $XDG_CONFIG_HOME/Vanquil 3.conf.
    // Set once, as the update check's worker opens the file too.
    static const bool xdgLayout = [] {
        wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
        return true;
    }();
    (void)xdgLayout;
    const wchar_t* const appName = L"Vanquil 3";
    // The toolkit writes the file but does not make its folder, which a fresh home lacks.
    const wxFileName file = wxFileConfig::GetLocalFile(appName);
    if (!file.DirExists()) {
        wxLogNull quiet;
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    auto config = std::make_unique<wxFileConfig>(appName, wxEmptyString, wxEmptyString, wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    config->SetPath(L"/");
    return config;
}

int32_t readInt(wxFileConfig& config, const wchar_t* key, int32_t def)
{
    wxString text;
    if (!config.Read(key, &text))
        return def;
    long value = 0;
    if (!text.Trim(true).Trim(false).ToLong(&value) || value < INT32_MIN || value > INT32_MAX)
        return def;
    return static_cast<int32_t>(value);
}

bool readFlag(wxFileConfig& config, const wchar_t* key, bool def)
{
    return readInt(config, key, def ? 1 : 0) != 0;
}

wxString readText(wxFileConfig& config, const wchar_t* key, const wxString& def)
{
    return config.Read(key, def);
}


std::wstring findADLExePath()
{
    return L"/Applications/Adobe Flex Builder 3/sdks/3.2.0/bin/adl";
}

bool loadPreferences(Preferences& p, EditorPreferences& e)
{
    wxCriticalSectionLocker lock(configLock);
    auto config = openConfig();
    const wxString launch = readText(*config, L"Runner/Launch", L"Default");
    for (int i = 0; i < 5; ++i)
        if (launch.CmpNoCase(launchKindNames[i]) == 0)
            p.launchKind = static_cast<LaunchKind>(i);
    p.customLaunch = readText(*config, L"Runner/CustomLaunch", wxEmptyString);
    wxFileName adl(findADLExePath());
    adl.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    p.adlExePath = readText(*config, L"Runner/ADLExePath", adl.GetFullPath());
    p.markReadOnly = readFlag(*config, L"Runner/MarkReadOnly", true);
    p.autoSaveOnRun = readFlag(*config, L"Runner/AutoSaveOnRun", true);
    p.breakErrors = readFlag(*config, L"Runner/BreakErrors", true);
    p.oneWindow = readFlag(*config, L"Runner/OneWindow", true);
    p.animate = readFlag(*config, L"Runner/Animate", true);
    p.showResultsOnTestComplete = readFlag(*config, L"Runner/ShowResultsOnTestComplete", true);
    p.allowRemoteAgents = readFlag(*config, L"Runner/AllowRemoteAgents", false);
    p.recordCheckPoint = readFlag(*config, L"Record/RecordCheckPoint", true);
    p.scriptInsertAtCurrent = readFlag(*config, L"Record/ScriptInsertAtCurrent", true);
    p.verboseLocator = readFlag(*config, L"Record/VerboseLocator", false);
    p.useComponentId = readFlag(*config, L"Record/UseComponentId", false);
    e.createBackup = readFlag(*config, L"Editor/CreateBackup", false);
    e.syntaxHighlight = readFlag(*config, L"Editor/SyntaxHighlight", true);
    e.undoAfterSave = readFlag(*config, L"Editor/UndoAfterSave", true);
    e.cursorThroughTabs = readFlag(*config, L"Editor/CursorThroughTabs", true);
    e.backspaceUnindent = readFlag(*config, L"Editor/BackspaceUnindent", false);
    e.useTab = readFlag(*config, L"Editor/UseTab", false);
    e.autoIndent = readFlag(*config, L"Editor/AutoIndent", true);
    e.lineNumbers = readFlag(*config, L"Editor/LineNumbers", true);
    e.findTextAtCursorPosition = readFlag(*config, L"Editor/FindTextAtCursorPosition", true);
    e.autoCheckSyntax = readFlag(*config, L"Editor/AutoCheckSyntax", true);
    e.autoCodeComplete = readFlag(*config, L"Editor/AutoCodeComplete", true);
    e.tabSize = readInt(*config, L"Editor/TabSize", 4);
    e.fontName = readText(*config, L"Editor/FontName", L"Monaco");
    e.fontSize = readInt(*config, L"Editor/FontSize", 11);
    p.autoCheckEnable = readFlag(*config, L"Updates/AutoCheckEnable", true);
    p.autoCheckInterval = readInt(*config, L"Updates/AutoCheckInterval", 7);
    p.lastCheckDate = readText(*config, L"Updates/LastCheckDate", wxEmptyString);
    p.ignoreUpToBuildNum = readInt(*config, L"Updates/IgnoreUpToBuildNum", VQ_BUILD_NUMBER);
    return true;
}

bool savePreferences(Preferences& p, EditorPreferences& e)
{
    wxCriticalSectionLocker lock(configLock);
    auto config = openConfig();
    const bool known = p.launchKind >= lkDefault && p.launchKind <= lkCustom;
    writeText(*config, L"Runner/Launch", launchKindNames[known ? p.launchKind : lkDefault]);
    writeText(*config, L"Runner/CustomLaunch", p.customLaunch);
    writeText(*config, L"Runner/ADLExePath", p.adlExePath);
    writeFlag(*config, L"Runner/MarkReadOnly", p.markReadOnly);
    writeFlag(*config, L"Runner/AutoSaveOnRun", p.autoSaveOnRun);
    writeFlag(*config, L"Runner/BreakErrors", p.breakErrors);
    writeFlag(*config, L"Runner/OneWindow", p.oneWindow);
    writeFlag(*config, L"Runner/Animate", p.animate);
    writeFlag(*config, L"Runner/ShowResultsOnTestComplete", p.showResultsOnTestComplete);
    writeFlag(*config, L"Runner/AllowRemoteAgents", p.allowRemoteAgents);
    writeFlag(*config, L"Record/RecordCheckPoint", p.recordCheckPoint);
    writeFlag(*config, L"Record/ScriptInsertAtCurrent", p.scriptInsertAtCurrent);
    writeFlag(*config, L"Record/VerboseLocator", p.verboseLocator);
    writeFlag(*config, L"Record/UseComponentId", p.useComponentId);
    writeFlag(*config, L"Editor/CreateBackup", e.createBackup);
    writeFlag(*config, L"Editor/SyntaxHighlight", e.syntaxHighlight);
    writeFlag(*config, L"Editor/UndoAfterSave", e.undoAfterSave);
    writeFlag(*config, L"Editor/CursorThroughTabs", e.cursorThroughTabs);
    writeFlag(*config, L"Editor/BackspaceUnindent", e.backspaceUnindent);
    writeFlag(*config, L"Editor/UseTab", e.useTab);
    writeFlag(*config, L"Editor/AutoIndent", e.autoIndent);
    writeFlag(*config, L"Editor/LineNumbers", e.lineNumbers);
    writeFlag(*config, L"Editor/FindTextAtCursorPosition", e.findTextAtCursorPosition);
    writeFlag(*config, L"Editor/AutoCheckSyntax", e.autoCheckSyntax);
    writeFlag(*config, L"Editor/AutoCodeComplete", e.autoCodeComplete);
    writeInt(*config, L"Editor/TabSize", e.tabSize);
    writeText(*config, L"Editor/FontName", e.fontName);
    writeInt(*config, L"Editor/FontSize", e.fontSize);
    writeFlag(*config, L"Updates/AutoCheckEnable", p.autoCheckEnable);
    writeInt(*config, L"Updates/AutoCheckInterval", p.autoCheckInterval);
    writeUpdateKeys(*config, p);
    return true;
}

bool saveUpdateOptions(Preferences& p)
{
    wxCriticalSectionLocker lock(configLock);
    auto config = openConfig();
    writeUpdateKeys(*config, p);
    return true;
}

bool resetUpdateIgnoreUpToBuildNum()
{
    return setUpdateIgnoreUpToBuildNum(VQ_BUILD_NUMBER);
}

bool setUpdateIgnoreUpToBuildNum(int32_t build)
{
    prefs.ignoreUpToBuildNum = build;
    return saveUpdateOptions(prefs);
}

wxString readUpdateHost()
{
    wxCriticalSectionLocker lock(configLock);
    return readText(*openConfig(), L"Updates/Host", wxEmptyString).Trim(true).Trim(false);
}

bool getUid(wxString& uid)
{
    DBG_TRACE(L"Getting UID.");
    wxCriticalSectionLocker lock(configLock);
    auto config = openConfig();
    uid = config->Read(L"Updates/Uid", wxEmptyString);
    if (uid.empty()) {
        uid = Omrel::createUuid();
        config->Write(L"Updates/Uid", uid);
    }
    return true;
}
