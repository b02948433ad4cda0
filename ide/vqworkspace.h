#pragma once
// A project's desktop file: what the user had open and set for the project but what does not
// belong in it (the tree's state, the open scripts with their positions, the breakpoints, the
// predefined variables), kept beside the project in the toolkit's configuration format.
//
//   [Info]          Sign=Vanquil project desktop file   Version=2
//   [ProjectView]   the project tree's own keys
//   [OpenScripts/File<page>]  File XOffset FirstVisibleLine CurrentPos [Current=1]
//   [Breakpoints/BP<n>]       File Line Enabled
//   [Defines/D<n>]            Name Value
//
// Paths are written relative to the project's folder and read back absolute. Subgroups are read in
// the order the file holds them, whatever their names. Values are read as written: nothing in them
// is taken for an environment reference.

#include "ide/vqmainview.h"
#include "vqproject.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxConfigBase;

struct VqWorkspaceScript {
    wxString file;  // empty for a script never saved
    int page = 0;   // its notebook page, which numbers its group
    int xOffset = 0;
    int firstVisibleLine = 0;
    int currentPos = 0;
    bool current = false;
};

struct VqWorkspaceBreakpoint {
    wxString file;
    int line = 0;
    bool enabled = false;
};

struct VqWorkspace {
    std::vector<VqWorkspaceScript> scripts;
    std::vector<VqWorkspaceBreakpoint> breakpoints;
    VqPredefines defines;
};

// The tree writes or reads its state in the configuration's current group.
using VqTreeStateWriter = std::function<void(wxConfigBase* config)>;
using VqTreeStateReader = std::function<void(wxConfigBase* config, long version)>;

inline constexpr const wchar_t* workspaceSign = L"Vanquil project desktop file";

// The file's bytes (UTF-8), paths made relative to folder.
std::string workspaceText(const VqWorkspace& workspace, const wxString& folder, const VqTreeStateWriter& tree);

// Replaces the file whole; on failure the old file stays and errno tells why.
[[nodiscard]] bool writeWorkspace(const wxString& path, const VqWorkspace& workspace, const VqTreeStateWriter& tree);

// False, with nothing read and the tree not asked, when the file cannot be read or is no desktop
// file. Paths come back absolute against the file's folder; entries without a file, breakpoints
// on a negative line or a file that is gone, and defines without a name are skipped; negative
// positions become 0.
[[nodiscard]] bool readWorkspace(const wxString& path, VqWorkspace& workspace, const VqTreeStateReader& tree);
