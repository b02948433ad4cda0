/*
 * Gathers every name a raw command line might give as input, then prints a text on the first
 * stream that writes into none of them. The scan opens no file. Names are matched later by file
 * identity, so the spelling of a path does not matter.
 */
#include "besideinput.h"

#include "vqfileidentity.h"

#include <algorithm>
#include <optional>
#include <string_view>

std::vector<std::string> namedInputs(const std::vector<std::string>& arguments)
{
    constexpr std::string_view shortName = "-i";
    constexpr std::string_view longName = "--input";
    std::vector<std::string> names;
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        const bool isLong = argument.starts_with(longName);
        if (!isLong && !argument.starts_with(shortName))
            continue;
        const std::string_view rest = argument.substr(isLong ? longName.size() : shortName.size());
        if (rest.empty()) {
            // The value is not skipped: "-i -ia" yields both "-ia" and "a".
            if (at + 1 < arguments.size())
                names.push_back(arguments[at + 1]);
        } else if (rest.front() == '=' || rest.front() == ':') {
            names.emplace_back(rest.substr(1));
        } else if (!isLong) {
            // Only the short form takes a value directly behind it; "--inputs" names nothing.
            names.emplace_back(rest);
        }
    }
    return names;
}

void sayBesideInputs(const std::string& text, std::initializer_list<std::FILE*> streams,
                     const std::vector<std::string>& inputs)
{
    for (std::FILE* stream : streams) {
        const std::optional<FileIdentity> written = identifyDescriptor(fileno(stream));
        const bool intoInput = std::any_of(inputs.begin(), inputs.end(), [&written](const std::string& input) {
            return sameKeptFile(written, identifyPath(input));
        });
        if (!intoInput) {
            std::fputs(text.c_str(), stream);
            std::fflush(stream);
            return;
        }
    }
}
