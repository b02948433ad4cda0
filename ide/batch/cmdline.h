#pragma once
// The program's command line: its option table and the two list-valued options, project-global
// definitions ("d": name1=val1;name2='complex val2') and run-scripts entries ("rs": +path;-path).

#include "omrellib/_btree.h"
#include "omrellib/_vector.h"

#include <wx/cmdline.h>
#include <wx/string.h>

#include <string>

// One run-scripts entry: a project node's hierarchy path as written, to enable or to disable.
struct VqProjectNodeEnableDisableEntry {
    bool enable = true;
    std::wstring path;
};

using VqCmdLineDefines = Omrel::Containers::Map<std::wstring, std::wstring>;
using VqEnableDisableEntries = Omrel::Containers::Vector<VqProjectNodeEnableDisableEntry>;

extern const wxCmdLineEntryDesc cmdLineDesc[];

// Reads one list value at p and advances p: 'quoted' (backslash takes the next character
// literally) or plain up to the next ';'. False at the end of the text or on an open quote.
bool processCmdLineValue(const wchar_t*& p, std::wstring& value);

// Parse the "d" and "rs" values; a later definition of a name wins, entries keep their order.
// Letters and digits of a name are those of the environment's character classes.
bool parseCmdLinePredefines(const wxString& text, VqCmdLineDefines& defines);
bool parseCmdLineEnableDisable(const wxString& text, VqEnableDisableEntries& entries);

// The value of a numeric option ("t", "e"), 0 when it was not given. A value beyond the range of
// int is the nearest int, so that a huge limit stays the largest one instead of wrapping around.
int cmdLineLimit(const wxCmdLineParser& parser, const wxString& name);
