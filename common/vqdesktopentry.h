#pragma once
// Reading desktop entry files (".desktop"), as far as finding the program they start.

#include <string>
#include <vector>

// The folders searched for a desktop file id: $XDG_DATA_HOME (default ~/.local/share) and each
// folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share), each with "/applications".
std::vector<std::string> desktopEntryFolders();

// The path of the desktop file with that id in the first folder that has it; empty when none.
std::string findDesktopEntry(const std::string& id);

// The Exec key of the file's [Desktop Entry] group; false when the file or the key is missing.
bool readDesktopExec(const std::string& path, std::string& exec);

// The Exec value split into arguments: string escapes undone, then blanks separate arguments
// and double quotes group them, with \" \` \$ \\ inside quotes standing for the character.
std::vector<std::string> splitDesktopExec(const std::string& exec);
