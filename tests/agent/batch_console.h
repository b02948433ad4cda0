#pragma once
// The batch console's run of a test's project in this process, printing into a file as the `-o`
// option has it print.

#include "ide/batch/console.h"
#include "support/temp_dir.h"
#include "vqbackgroundwriter.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class BatchConsoleOutput {
public:
    explicit BatchConsoleOutput(const std::filesystem::path& folder)
        : printed(folder / "out.txt"), output(VqBackgroundWriter::create(printed.string()))
    {
    }

    // A console on the saved project, which it gives the runner; it deletes itself when it closes.
    bool open(const std::filesystem::path& projectFile)
    {
        if (!output)
            return false;
        auto* console = new VqConsole(*output, false, std::nullopt, reportLost);
        return console->openProject(projectFile.string(), wxString(), nullptr);
    }

    // Once the console has closed: what it printed, whole.
    std::string text()
    {
        return output->close(std::nullopt) ? readFile(printed) : std::string("(the output was not completed)");
    }

private:
    std::filesystem::path printed;
    std::unique_ptr<VqBackgroundWriter> output;
    bool reportLost = false;
};
