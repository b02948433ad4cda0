#include "ide/knowninputs.h"

#include "ide/fileidentity.h"

#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex knownLock; // the update check's worker writes the preferences too
std::vector<RunInput> known;
std::set<std::pair<wxString, wxString>> knownNames;

} // namespace

void addKnownInputs(const std::vector<RunInput>& inputs)
{
    const std::lock_guard lock(knownLock);
    for (const RunInput& input : inputs)
        if (knownNames.emplace(input.description, input.name).second)
            known.push_back(input);
}

wxString knownInputWrittenAt(const wxString& what, const wxString& name)
{
    const std::optional<FileIdentity> written = identify(name);
    if (!written)
        return {};
    std::vector<RunInput> inputs;
    {
        const std::lock_guard lock(knownLock);
        inputs = known;
    }
    for (const RunInput& input : inputs) {
        // The file itself, which the program read before it writes it.
        if (input.description == what && input.name == name)
            continue;
        if (sameKeptFile(identify(input.name), written))
            return sameFileReason(namedFileText(what, name), namedFileText(input.description, input.name));
    }
    return {};
}
