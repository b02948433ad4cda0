#pragma once
// Converts a run's report.xml into report.html beside it, as a tester would, or with other
// arguments and environment assignments; the exit status. The converter's home and state stay
// inside the folder.

#include "support/shell_quote.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline int convertReport(const std::filesystem::path& folder,
                         const std::string& arguments = "-i report.xml -o report.html",
                         const std::string& environment = "")
{
    const std::string command = "cd " + shellQuote(folder.string()) + " && env " + environment +
                                " HOME=" + shellQuote(folder.string()) +
                                " XDG_STATE_HOME=" + shellQuote((folder / "state").string()) + " " +
                                VQXML2HTML_PATH + " " + arguments;
    return std::system(command.c_str());
}
