/*
 * Turns a VqWorkspace into configuration text and back. Writing builds the text in a wxFileConfig
 * tied to no file, then hands the bytes to writeFileReplacing. Reading loads the bytes, checks the
 * sign, and only then lets the tree read its group and fills defines, breakpoints and scripts. The
 * configuration's current path is shared state: the helpers and the tree callbacks work in the
 * group it points to, so it is set before they run.
 */
#include "ide/vqworkspace.h"

#include "ide/configtextconv.h"

#include "omrellib/_debug.h"
#include "vqproject.h"
#include "vqs/vqdocumentbytes.h"
#include "vqs/vqsafewrite.h"
#include "vqs/vqsfilebytes.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

DBG_UNIT_REGISTER()

namespace {


// An empty name stays empty rather than becoming a path, so a script never saved is stored without
// a file and skipped when read back.
wxString relativeTo(const wxString& file, const wxString& folder)
{
    if (file.empty())
        return file;
    wxFileName name(file);
    name.MakeRelativeTo(folder);
    return name.GetFullPath();
}

// A stored number as an int in [0, INT_MAX]; def when absent or no number.
int readCount(wxConfigBase& config, const wxString& key, long def)
{
    long value = def;
    if (!config.Read(key, &value))
        value = def;
    // Clamped before the cast, which could otherwise cut the value: -5 becomes 0, and 3000000000,
    // where long has 64 bits, becomes 2147483647.
    return static_cast<int>(std::clamp(value, 0L, static_cast<long>(INT_MAX)));
}

// The subgroups of the current group in the order the text holds them; the toolkit lists them
// sorted by name, which would put File10 before File2.
std::vector<wxString> subgroupsInFileOrder(wxConfigBase& config, const wxString& text)
{
    std::vector<wxString> names;
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        names.push_back(name);
    // With the path "/OpenScripts" the prefix is "OpenScripts/", and the header
    // "[OpenScripts/File10]" leaves "File10".
    const wxString prefix = config.GetPath().Mid(1) + wxS("/");
    std::vector<wxString> ordered;
    wxStringTokenizer lines(text, wxS("\r\n"), wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken().Trim(true).Trim(false);
        if (!line.StartsWith(wxS("[")) || !line.EndsWith(wxS("]")))
            continue;
        line = line.Mid(1, line.length() - 2);
        if (!line.StartsWith(prefix, &line))
            continue;
        const auto found = std::find(names.begin(), names.end(), line);
        if (found != names.end()) {
            ordered.push_back(*found);
            // Taken out once matched, so a header that occurs twice in the text does not yield its
            // group twice.
            names.erase(found);
        }
    }
    // Names the scan could not match (escaped in the file) keep the toolkit's order, after the rest.
    ordered.insert(ordered.end(), names.begin(), names.end());
    return ordered;
}

// Calls read for each subgroup of group, in file order, with the configuration inside it.
void forEachSubgroup(wxConfigBase& config, const wxString& text, const wxString& group,
                     const std::function<void(wxConfigBase&)>& read)
{
    if (!config.HasGroup(group))
        return;
    config.SetPath(group);
    for (const wxString& name : subgroupsInFileOrder(config, text)) {
        // The path is absolute, so it does not matter where the previous read left the
        // configuration.
        config.SetPath(group + wxS("/") + name);
        read(config);
    }
    config.SetPath(wxS("/"));
}

wxString absolutePath(const wxString& file, const wxString& folder)
{
    return absoluteFileName(wxFileName(file), folder).GetFullPath();
}

} // namespace

std::string workspaceText(const VqWorkspace& workspace, const wxString& folder, const VqTreeStateWriter& tree)
{
    // An empty stream gives a configuration with no entries and no file of its own, so nothing is
    // read from or saved to the user's settings.
    wxMemoryInputStream nothing(nullptr, 0);
    wxFileConfig config(nothing);
    config.SetExpandEnvVars(false);
    config.SetPath(wxS("/Info"));
    config.Write(wxS("Sign"), wxString(workspaceSign));
    config.Write(wxS("Version"), 2L);
    config.SetPath(wxS("/ProjectView"));
    if (tree)
        tree(&config);
    for (const VqWorkspaceScript& script : workspace.scripts) {
        // The page is the group's number, so pages must differ: two scripts on page 3 would both
        // write to File3, and the later values would replace the earlier.
        config.SetPath(wxString::Format(wxS("/OpenScripts/File%d"), script.page));
        config.Write(wxS("File"), relativeTo(script.file, folder));
        config.Write(wxS("XOffset"), static_cast<long>(script.xOffset));
        config.Write(wxS("FirstVisibleLine"), static_cast<long>(script.firstVisibleLine));
        config.Write(wxS("CurrentPos"), static_cast<long>(script.currentPos));
        // Left out when false; readWorkspace takes a missing key as 0.
        if (script.current)
            config.Write(wxS("Current"), 1L);
    }
    int n = 0;
    for (const VqWorkspaceBreakpoint& bp : workspace.breakpoints) {
        config.SetPath(wxString::Format(wxS("/Breakpoints/BP%d"), n++));
        config.Write(wxS("File"), relativeTo(bp.file, folder));
        config.Write(wxS("Line"), static_cast<long>(bp.line));
        config.Write(wxS("Enabled"), bp.enabled ? 1L : 0L);
    }
    n = 0;
    for (const VqPredefineVariable& define : workspace.defines) {
        config.SetPath(wxString::Format(wxS("/Defines/D%d"), n++));
        config.Write(wxS("Name"), wxString(define.name));
        config.Write(wxS("Value"), wxString(define.value));
    }
    VqBytesOutputStream out;
    config.Save(out, wxConvUTF8);
    return std::move(out.bytes);
}

bool writeWorkspace(const wxString& path, const VqWorkspace& workspace, const VqTreeStateWriter& tree)
{
    // The same folder readWorkspace resolves against, so relative paths still hold when the
    // project folder moves as a whole.
    const wxString folder = wxFileName(path).GetPath();
    return writeFileReplacing(path.utf8_string(), workspaceText(workspace, folder, tree));
}

bool readWorkspace(const wxString& path, VqWorkspace& workspace, const VqTreeStateReader& tree)
{
    // A regular file only: a FIFO would hold the project's opening until something wrote to it.
    std::string bytes;
    const Omrel::VQS::VqsFileReadResult read =
        Omrel::VQS::readFileBytes(path.ToStdWstring(), bytes, Omrel::VQS::maxSettingsFileBytes);
    if (read.result != Omrel::VQS::VqsFileRead::read) {
        DBG_TRACE(L"Desktop file not read: %s: %s", path.wc_str(),
                  Omrel::VQS::fileReadReason(read, Omrel::VQS::maxSettingsFileBytes).c_str());
        return false;
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig config(stream, ConfigTextConv());
    config.SetExpandEnvVars(false);
    // Checked before the tree or workspace is touched, so a foreign file leaves the caller's data
    // as it was.
    if (config.Read(wxS("/Info/Sign"), wxString()) != workspaceSign) {
        DBG_TRACE(L"Not a desktop file: %s", path.wc_str());
        return false;
    }
    // Read as the configuration reads it, so that the order scan sees the same group names.
    const wxString text(bytes.data(), ConfigTextConv(), bytes.size());
    // Handed to the tree only; the groups below are read alike whatever the version.
    const long version = config.ReadLong(wxS("/Info/Version"), 0);
    if (tree) {
        config.SetPath(wxS("/ProjectView"));
        tree(&config, version);
        config.SetPath(wxS("/"));
    }
    const wxString folder = wxFileName(path).GetPath();
    // Entries are appended below, so what the caller passed in is dropped first.
    workspace = VqWorkspace();
    forEachSubgroup(config, text, wxS("/Defines"), [&](wxConfigBase& group) {
        const wxString name = group.Read(wxS("Name"), wxString());
        if (!name.empty())
            workspace.defines.push_back({name.ToStdWstring(), group.Read(wxS("Value"), wxString()).ToStdWstring()});
    });
    forEachSubgroup(config, text, wxS("/Breakpoints"), [&](wxConfigBase& group) {
        const wxString file = group.Read(wxS("File"), wxString());
        long line = 0;
        group.Read(wxS("Line"), &line, 0L);
        // A bad line drops the breakpoint instead of being clamped as script positions are, since
        // a clamped one would stand on another line.
        if (file.empty() || line < 0 || line > INT_MAX)
            return;
        VqWorkspaceBreakpoint bp{absolutePath(file, folder), static_cast<int>(line), false};
        if (!wxFileName::FileExists(bp.file))
            return;
        bp.enabled = group.ReadLong(wxS("Enabled"), 0) != 0;
        workspace.breakpoints.push_back(bp);
    });
    forEachSubgroup(config, text, wxS("/OpenScripts"), [&](wxConfigBase& group) {
        const wxString file = group.Read(wxS("File"), wxString());
        if (file.empty())
            return;
        // page keeps its default 0: the group's number is not read back, and just the order in the
        // vector carries over.
        VqWorkspaceScript script;
        // Unlike a breakpoint's file, this one is not checked for existence: a script whose file
        // is gone still reaches the caller.
        script.file = absolutePath(file, folder);
        script.xOffset = readCount(group, wxS("XOffset"), 0);
        script.firstVisibleLine = readCount(group, wxS("FirstVisibleLine"), 0);
        script.currentPos = readCount(group, wxS("CurrentPos"), 0);
        script.current = group.ReadLong(wxS("Current"), 0) != 0;
        workspace.scripts.push_back(script);
    });
    return true;
}
