#pragma once
// Converts a run's report.xml into report.html beside it, as a tester would; the exit status. The
// converter's home and state stay inside the folder.

#include "support/shell_quote.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline int convertReport(const std::filesystem::path& folder)
{
    const std::string command = "cd " + shellQuote(folder.string()) + " && HOME=" + shellQuote(folder.string()) +
                                " XDG_STATE_HOME=" + shellQuote((folder / "state").string()) + " " +
                                VQXML2HTML_PATH + " -i report.xml -o report.html";
    return std::system(command.c_str());
}
