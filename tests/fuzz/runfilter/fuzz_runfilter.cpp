// Reads any bytes as a run filter file over a sample project, with the command line's run-scripts
// entries that follow the file in the input, as a batch run does before it starts. The filter the
// IDE would save from the scripts so disabled reads back, through the same reader, to the same
// scripts.
//
// Input: the file's bytes, then a line "\x01entries" and entries a line each, "+path" to enable and
// "-path" to disable.

#include "harness/fuzz_input.h"
#include "harness/fuzz_startup.h"
#include "harness/sample_project.h"

#include "ide/batch/projectdpfiltered.h"
#include "vqprojectfilter.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view entriesMark = "\n\x01" "entries\n";

VqEnableDisableEntries readEntries(std::string_view text)
{
    VqEnableDisableEntries entries;
    for (std::string_view line : fuzz::splitLines(text, 64)) {
        if (line.empty() || (line[0] != '+' && line[0] != '-'))
            continue;
        entries.push_back({line[0] == '+', wxString::FromUTF8(line.data() + 1, line.size() - 1).ToStdWstring()});
    }
    return entries;
}

std::vector<bool> disabledScripts(const VqProjectDPFiltered& provider)
{
    std::vector<bool> disabled;
    for (const VqProjectNode& script : fuzz::sampleScripts())
        disabled.push_back(provider.isScriptDisabled(script));
    return disabled;
}

// The file the IDE writes for these scripts disabled.
std::string savedFilter(const std::vector<bool>& disabled)
{
    VqProjectFilter filter;
    const std::vector<VqProjectNode> scripts = fuzz::sampleScripts();
    for (size_t i = 0; i < scripts.size(); ++i)
        if (disabled[i]) {
            filter.disableRecusive(scripts[i]);
            filter.markParent(scripts[i], false);
        }
    wxMemoryInputStream nothing(nullptr, 0);
    wxFileConfig config(nothing);
    config.SetPath(wxS("/ProjectView"));
    filter.saveDisabledScripts(&config, fuzz::sampleProject().getRootNode());
    wxMemoryOutputStream out;
    config.Save(out, wxConvUTF8);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::startToolkit();
    VqProject& project = fuzz::sampleProject();
    const std::string_view input = fuzz::bytesOf(data, size);
    const size_t mark = input.find(entriesMark);
    const std::string_view fileBytes = input.substr(0, mark);
    const VqEnableDisableEntries entries =
        mark == std::string_view::npos ? VqEnableDisableEntries() : readEntries(input.substr(mark + entriesMark.size()));

    const std::filesystem::path file = fuzz::writeScratchFile("filter.vqw", fileBytes);
    const VqProjectDPFiltered filtered(&project, wxString::FromUTF8(file.string()), &entries);
    fuzz::check(!filtered.filterUnreadable, "a regular file is read");
    const std::vector<bool> disabled = disabledScripts(filtered);

    const std::filesystem::path saved = fuzz::writeScratchFile("saved.vqw", savedFilter(disabled));
    const VqProjectDPFiltered reread(&project, wxString::FromUTF8(saved.string()), nullptr);
    fuzz::check(disabledScripts(reread) == disabled, "a saved filter disables the same scripts");
    return 0;
}
