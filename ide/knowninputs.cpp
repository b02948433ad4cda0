/*
 * Keeps a growing, mutex-guarded list of input files and tests planned writes against it.
 * knownInputWrittenAt compares file identities, while readThroughReason compares the places that
 * links pass through. Both give the refusal text, or an empty string when nothing matches.
 */
#include "ide/knowninputs.h"

#include "vqfileidentity.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

namespace {

std::mutex knownLock; // the update check's worker writes the preferences too
std::vector<RunInput> known;
std::set<std::pair<wxString, wxString>> knownNames;

// Returns a copy, so the slower file checks run without holding the lock.
std::vector<RunInput> knownInputs()
{
    const std::lock_guard lock(knownLock);
    return known;
}

} // namespace

void addKnownInputs(const std::vector<RunInput>& inputs)
{
    const std::lock_guard lock(knownLock);
    // Duplicates are judged by description and name together: one name under two descriptions is
    // kept twice. The set and the list must change under the same lock.
    for (const RunInput& input : inputs)
        if (knownNames.emplace(input.description, input.name).second)
            known.push_back(input);
}

wxString knownInputWrittenAt(const wxString& what, const wxString& name)
{
    // A name without an identity can match no known file, so it is not refused.
    const std::optional<FileIdentity> written = identify(name);
    if (!written)
        return {};
    for (const RunInput& input : knownInputs()) {
        // The file itself, which the program read before it writes it.
        if (input.description == what && input.name == name)
            continue;
        if (sameKeptFile(identify(input.name), written))
            return sameFileReason(namedFileText(what, name), namedFileText(input.description, input.name));
    }
    return {};
}

wxString readThroughReason(const wxString& what, const wxString& name, const std::vector<RunInput>& inputs)
{
    const std::vector<std::filesystem::path> places = placesAlongLinks(name);
    if (places.empty())
        return {};
    for (const RunInput& input : inputs) {
        if (input.description == what && input.name == name)
            continue;
        const std::vector<std::filesystem::path> read = placesAlongLinks(input.name);
        // Only the first of the written name's places is looked for among all of the input's, so
        // the test is not symmetric.
        if (std::find(read.begin(), read.end(), places.front()) != read.end())
            return sameFileReason(namedFileText(what, name), namedFileText(input.description, input.name));
    }
    return {};
}

wxString knownInputReadThrough(const wxString& what, const wxString& name)
{
    return readThroughReason(what, name, knownInputs());
}
