#pragma once
// Which file a name leads to, as opening it would lead there: what is there, or the place a file
// would be created at once the name's links are followed. Two names are one file when they lead to
// one device and inode or, where nothing is yet, to one place.

#include <wx/string.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    std::filesystem::path place;

    bool operator==(const FileIdentity& other) const;
};

// Nothing when no file can be there: its folder is missing, or its links go round.
std::optional<FileIdentity> identify(const wxString& name);
// The same for a name as the system takes it: bytes, which need not be text.
std::optional<FileIdentity> identifyPath(const std::filesystem::path& name);

// The file an open descriptor leads to, as a standard stream; nothing when the descriptor is closed.
std::optional<FileIdentity> identifyDescriptor(int descriptor);

// The places a name passes through as it is opened: the name itself, then each link's target, each
// with its folder's links followed; the last is where the file is or would be created. Nothing once
// a folder is missing; a chain of links that goes round ends at the system's limit.
std::vector<std::filesystem::path> placesAlongLinks(const wxString& name);

// Whether two names lead to one file that keeps what is written to it: a terminal or /dev/null
// takes anything and keeps nothing.
bool sameKeptFile(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other);

// How the program names a file in what it says: "what 'name'".
wxString namedFileText(const wxString& what, const wxString& name);

// "One and other are the same file.", begun with a capital letter: how the program says that a
// write would reach a file it reads.
wxString sameFileReason(const wxString& one, const wxString& other);
