#include "ide/preferencesconfig.h"

#include "ide/configtextconv.h"
#include "ide/knowninputs.h"

#include "omrellib/_debug.h"
#include "vqs/vqdocumentbytes.h"
#include "vqs/vqsafewrite.h"
#include "vqs/vqsrunreport.h"

#include <wx/sstream.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

DBG_UNIT_REGISTER()

namespace {

// The file's text, decoded as the toolkit decodes a file it opens: its stream reader takes UTF-8 only.
wxStringInputStream textOf(const std::string& bytes)
{
    return wxStringInputStream(wxString(bytes.data(), ConfigTextConv(), bytes.size()));
}

std::unique_ptr<wxFileConfig> systemConfig(const std::string* bytes)
{
    if (!bytes)
        return nullptr;
    wxStringInputStream stream = textOf(*bytes);
    auto config = std::make_unique<wxFileConfig>(stream, ConfigTextConv());
    // Read as stored: the reader expands once, whichever file gave the value.
    config->SetExpandEnvVars(false);
    return config;
}

} // namespace

void sayPreferencesProblem(const std::wstring& text)
{
    static std::mutex toldLock; // the update check's worker opens the file too
    static std::set<std::wstring> told;
    const std::lock_guard lock(toldLock);
    if (told.insert(text).second)
        Omrel::VQS::vqsStartUpError(text);
}

VqPreferencesConfig::VqPreferencesConfig(const std::string& user, const wxString& userFile, const std::string* system)
    : VqPreferencesConfig(textOf(user), userFile, system)
{
}

// The toolkit reads the whole stream as it constructs the configuration.
VqPreferencesConfig::VqPreferencesConfig(wxInputStream&& user, const wxString& userFile, const std::string* system)
    : wxFileConfig(user, ConfigTextConv()), userFile(userFile), system(systemConfig(system))
{
}

VqPreferencesConfig::~VqPreferencesConfig()
{
    if (unsaved)
        Flush();
}

bool VqPreferencesConfig::Flush(bool)
{
    unsaved = false;
    if (userFile.empty())
        return false;
    if (const wxString refusal = knownInputWrittenAt(wxS("the preferences file"), userFile); !refusal.empty()) {
        sayPreferencesProblem(L"The preferences are not saved: " + refusal.Left(1).Lower().ToStdWstring() +
                refusal.Mid(1).ToStdWstring());
        return false;
    }
    VqBytesOutputStream bytes;
    if (!Save(bytes, ConfigTextConv()))
        return false;
    // A file kept elsewhere through a link, as in a folder of dotfiles, is written where it is.
    if (writeFileReplacing(userFile.utf8_string(), bytes.bytes))
        return true;
    DBG_TRACE(L"Preferences file %s not written: %s", userFile.wc_str(), wxString(std::strerror(errno)).wc_str());
    return false;
}

wxFileConfig* VqPreferencesConfig::systemHere() const
{
    if (system)
        system->SetPath(GetPath());
    return system.get();
}

bool VqPreferencesConfig::HasEntry(const wxString& name) const
{
    return wxFileConfig::HasEntry(name) || (systemHere() && system->HasEntry(name));
}

bool VqPreferencesConfig::DoReadString(const wxString& key, wxString* value) const
{
    return wxFileConfig::DoReadString(key, value) || (systemHere() && system->Read(key, value));
}

bool VqPreferencesConfig::DoWriteString(const wxString& key, const wxString& value)
{
    const bool written = wxFileConfig::DoWriteString(key, value);
    unsaved = unsaved || written;
    return written;
}
