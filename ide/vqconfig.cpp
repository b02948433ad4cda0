#include "ide/vqconfig.h"

#include "ide/preferencesconfig.h"

#include "omrellib/_debug.h"
#include "omrellib/_misc.h"
#include "vqs/vqsenvpath.h"
#include "vqs/vqsfilebytes.h"
#include "vqversion.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>

#include <cerrno>
#include <memory>
#include <string>
#include <variant>
#include <vector>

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

// The kinds of value a key holds, each with the field it fills and what an absent or unreadable key gives.
struct Flag {
    bool* field;
    bool def;
};
struct Number {
    int32_t* field;
    int32_t def;
};
struct Text {
    wxString* field;
    wxString def;
};
// One of launchKindNames, matched without case; another text leaves the field as it was.
struct Launch {
    LaunchKind* field;
};

struct Setting {
    const wchar_t* key;
    std::variant<Flag, Number, Text, Launch> value;
};

// What an update check writes by itself.
std::vector<Setting> updateRecord(Preferences& p)
{
    return {
        {L"Updates/LastCheckDate", Text{&p.lastCheckDate, wxEmptyString}},
        {L"Updates/IgnoreUpToBuildNum", Number{&p.ignoreUpToBuildNum, VQ_BUILD_NUMBER}},
    };
}

wxString defaultADLExePath()
{
    return Omrel::VQS::absolutePath(findADLExePath(), L"");
}

// Every preference, in the order the file lists them.
std::vector<Setting> allSettings(Preferences& p, EditorPreferences& e)
{
    std::vector<Setting> settings = {
        {L"Runner/Launch", Launch{&p.launchKind}},
        {L"Runner/CustomLaunch", Text{&p.customLaunch, wxEmptyString}},
        {L"Runner/ADLExePath", Text{&p.adlExePath, defaultADLExePath()}},
        {L"Runner/MarkReadOnly", Flag{&p.markReadOnly, true}},
        {L"Runner/AutoSaveOnRun", Flag{&p.autoSaveOnRun, true}},
        {L"Runner/BreakErrors", Flag{&p.breakErrors, true}},
        {L"Runner/OneWindow", Flag{&p.oneWindow, true}},
        {L"Runner/Animate", Flag{&p.animate, true}},
        {L"Runner/ShowResultsOnTestComplete", Flag{&p.showResultsOnTestComplete, true}},
        {L"Runner/AllowRemoteAgents", Flag{&p.allowRemoteAgents, false}},
        {L"Record/RecordCheckPoint", Flag{&p.recordCheckPoint, true}},
        {L"Record/ScriptInsertAtCurrent", Flag{&p.scriptInsertAtCurrent, true}},
        {L"Record/VerboseLocator", Flag{&p.verboseLocator, false}},
        {L"Record/UseComponentId", Flag{&p.useComponentId, false}},
        {L"Editor/CreateBackup", Flag{&e.createBackup, false}},
        {L"Editor/SyntaxHighlight", Flag{&e.syntaxHighlight, true}},
        {L"Editor/UndoAfterSave", Flag{&e.undoAfterSave, true}},
        {L"Editor/CursorThroughTabs", Flag{&e.cursorThroughTabs, true}},
        {L"Editor/BackspaceUnindent", Flag{&e.backspaceUnindent, false}},
        {L"Editor/UseTab", Flag{&e.useTab, false}},
        {L"Editor/AutoIndent", Flag{&e.autoIndent, true}},
        {L"Editor/LineNumbers", Flag{&e.lineNumbers, true}},
        {L"Editor/FindTextAtCursorPosition", Flag{&e.findTextAtCursorPosition, true}},
        {L"Editor/AutoCheckSyntax", Flag{&e.autoCheckSyntax, true}},
        {L"Editor/AutoCodeComplete", Flag{&e.autoCodeComplete, true}},
        {L"Editor/TabSize", Number{&e.tabSize, 4}},
        {L"Editor/FontName", Text{&e.fontName, L"Monaco"}},
        {L"Editor/FontSize", Number{&e.fontSize, 11}},
        {L"Updates/AutoCheckEnable", Flag{&p.autoCheckEnable, true}},
        {L"Updates/AutoCheckInterval", Number{&p.autoCheckInterval, 7}},
    };
    for (Setting& setting : updateRecord(p))
        settings.push_back(std::move(setting));
    return settings;
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

void readSettings(wxFileConfig& config, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        std::visit(Overloaded{
                       [&](const Flag& v) { *v.field = readFlag(config, s.key, v.def); },
                       [&](const Number& v) { *v.field = readInt(config, s.key, v.def); },
                       [&](const Text& v) { *v.field = readText(config, s.key, v.def); },
                       [&](const Launch& v) {
                           const wxString name = readText(config, s.key, launchKindNames[lkDefault]);
                           for (int i = lkDefault; i <= lkCustom; ++i)
                               if (name.CmpNoCase(launchKindNames[i]) == 0)
                                   *v.field = static_cast<LaunchKind>(i);
                       },
                   },
                   s.value);
}

void writeSettings(wxFileConfig& config, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        std::visit(Overloaded{
                       [&](const Flag& v) { writeFlag(config, s.key, *v.field); },
                       [&](const Number& v) { writeInt(config, s.key, *v.field); },
                       [&](const Text& v) { writeText(config, s.key, *v.field); },
                       [&](const Launch& v) {
                           const bool known = *v.field >= lkDefault && *v.field <= lkCustom;
                           writeText(config, s.key, launchKindNames[known ? *v.field : lkDefault]);
                       },
                   },
                   s.value);
}

// Whether the file took the settings; the toolkit says why not, once, as the file is written once.
bool saveSettings(const std::vector<Setting>& settings)
{
    wxCriticalSectionLocker lock(configLock);
    const std::unique_ptr<wxFileConfig> config = openConfig();
    writeSettings(*config, settings);
    config->DisableAutoSave();
    return config->Flush();
}

} // namespace

void writeText(wxFileConfig& config, const wchar_t* key, const wxString& value)
{
    config.Write(key, escapeExpansion(value));
}

namespace {

const wchar_t* const configAppName = L"Vanquil 3";

// The user's preferences file, where the desktop's base directories put configuration:
// $XDG_CONFIG_HOME/Vanquil 3.conf.
wxFileName localConfigFile()
{
    // Set once, as the update check's worker opens the file too.
    static const bool xdgLayout = [] {
        wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
        return true;
    }();
    (void)xdgLayout;
    return wxFileConfig::GetLocalFile(configAppName);
}

// What a preferences file held when it was read, once and within its bound.
struct PreferencesBytes {
    // No file stands there yet: the user's is made by the first save.
    bool missing = false;
    // Read whole, within the bound, into bytes.
    bool read = false;
    std::string bytes;
};

// One that is not a regular file within its bound, or that the system would not let be read, is
// neither read nor written (a FIFO would hold the program, a device feed it without end, and a save
// would put defaults over what could not be read); that is said once.
PreferencesBytes readPreferencesFile(const wxString& path)
{
    PreferencesBytes file;
    const Omrel::VQS::VqsFileReadResult read =
        Omrel::VQS::readFileBytes(path.ToStdWstring(), file.bytes, Omrel::VQS::maxSettingsFileBytes);
    file.read = read.result == Omrel::VQS::VqsFileRead::read;
    // A link that leads nowhere makes its file where it leads, as a missing file is made.
    file.missing = read.result == Omrel::VQS::VqsFileRead::notOpened && read.error == ENOENT;
    if (file.read || file.missing)
        return file;
    sayPreferencesProblem(L"The preferences file '" + path.ToStdWstring() + L"' is not used: " +
                          Omrel::VQS::fileReadReason(read, Omrel::VQS::maxSettingsFileBytes));
    return file;
}

} // namespace

std::unique_ptr<wxFileConfig> openConfig()
{
    // The toolkit writes the file but does not make its folder, which a fresh home lacks.
    const wxFileName file = localConfigFile();
    if (!file.DirExists()) {
        wxLogNull quiet;
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    const PreferencesBytes user = readPreferencesFile(file.GetFullPath());
    const PreferencesBytes system = readPreferencesFile(wxFileConfig::GetGlobalFile(configAppName).GetFullPath());
    auto config = std::make_unique<VqPreferencesConfig>(user.bytes, user.read || user.missing ? file.GetFullPath() : wxString(),
                                                        system.read ? &system.bytes : nullptr);
    config->SetPath(L"/");
    return config;
}

std::vector<wxString> preferencesFiles()
{
    return {localConfigFile().GetFullPath(), wxFileConfig::GetGlobalFile(configAppName).GetFullPath()};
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
    readSettings(*openConfig(), allSettings(p, e));
    return true;
}

bool savePreferences(Preferences& p, EditorPreferences& e)
{
    return saveSettings(allSettings(p, e));
}

bool saveUpdateOptions(Preferences& p)
{
    return saveSettings(updateRecord(p));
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
