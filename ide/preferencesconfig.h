#pragma once
// The preferences as the toolkit's file configuration over bytes read once, within their bound: the
// user's file, which takes every write and is written back whole once changed, over the system-wide
// file, which only gives what the user's lacks and is never copied into it. Nothing opens either file
// again, so that a file swapped for a FIFO after it was read holds nothing.

#include <wx/fileconf.h>
#include <wx/stream.h>

#include <memory>
#include <string>

// Says what keeps the preferences from being read or saved, once: the file is opened again and again.
void sayPreferencesProblem(const std::wstring& text);

class VqPreferencesConfig : public wxFileConfig {
public:
    // user: the bytes of the user's file (none when there is no file yet); userFile: where it is
    // written, empty when what stands there could not be read and must not be written over.
    // system: the system-wide file's bytes, null when there are none to read.
    VqPreferencesConfig(const std::string& user, const wxString& userFile, const std::string* system);
    // Writes what was written and not yet flushed, as the toolkit's configuration does.
    ~VqPreferencesConfig() override;
    VqPreferencesConfig(const VqPreferencesConfig&) = delete;
    VqPreferencesConfig& operator=(const VqPreferencesConfig&) = delete;

    // Writes the user's file whole; false when it was not written: it could not be read, it leads to
    // another file the program reads (said once), or the system refused.
    bool Flush(bool currentOnly = false) override;

    bool HasEntry(const wxString& name) const override;

protected:
    // Numbers and binary values are read and written as their text, through these two.
    bool DoReadString(const wxString& key, wxString* value) const override;
    bool DoWriteString(const wxString& key, const wxString& value) override;

private:
    VqPreferencesConfig(wxInputStream&& user, const wxString& userFile, const std::string* system);

    // The system-wide configuration at this one's current group; null when there is none.
    wxFileConfig* systemHere() const;

    wxString userFile;
    std::unique_ptr<wxFileConfig> system;
    bool unsaved = false;
};
