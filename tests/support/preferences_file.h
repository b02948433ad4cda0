#pragma once
// The preferences file where the program looks for it: "Vanquil 3.conf" in $XDG_CONFIG_HOME, else in
// ~/.config; and writing it as a test's starting point.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path preferencesFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path folder =
        config && *config ? std::filesystem::path(config) : std::filesystem::path(std::getenv("HOME")) / ".config";
    return folder / "Vanquil 3.conf";
}

inline void writePreferencesFile(const std::string& text)
{
    std::filesystem::create_directories(preferencesFile().parent_path());
    std::ofstream(preferencesFile()) << text;
}
