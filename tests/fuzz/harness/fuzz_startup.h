#pragma once
// The programs' start-up as far as the fuzz targets need it, done once per process, and a folder
// for the files that targets read their inputs from.

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The toolkit, with its log and its debug checks' reports off: the messages of refused inputs are not
// what a fuzzer looks for.
void startToolkit();

// The toolkit, the built-in script classes and the shipped class descriptions, as Vanquil starts.
void startScriptEngine();

// A path in this process's own folder, which goes at exit; the folders on the way are made.
std::filesystem::path scratchPath(const std::string& name);

// Writes the bytes to a file of that folder and answers its path.
std::filesystem::path writeScratchFile(const std::string& name, std::string_view bytes);

} // namespace fuzz
