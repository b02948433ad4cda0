// Every example of the help book, run as the page shows it. On each page, in a folder of its own:
// files ("file" and "script" blocks) are written first; a script followed by an "output" block runs
// alone through Vanquil -b and must print the block's lines; a "command" runs as typed, with
// build/bin/ standing for the build's programs, and must print its "output" block (or nothing, when
// none follows); an output's data-exit is the exit code it shows (0 when it shows none). Scripts and
// files that print nothing themselves must be used by another example of the page. The engine's own
// examples ("vqs" blocks on the reference pages) must run to their end. Setup commands, which change
// the machine, are not run: they must be the README's. A file shown under a path of the checkout must
// be that file as it is.
#include "support/help_pages.h"
#include "support/sanitizer.h"
#include "support/shell_quote.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string withoutFinalLineEnds(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Parts of a run that differ from run to run: message times, durations, the project's full path, a
// launched application's process id; and the report's CR LF line ends.
std::string settled(std::string text)
{
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    text = std::regex_replace(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"), "<time>");
    text = std::regex_replace(text, std::regex(" time=\"[0-9.]+\""), " time=\"<seconds>\"");
    text = std::regex_replace(text, std::regex(" Project=\"[^\"]*\""), " Project=\"<path>\"");
    text = std::regex_replace(text, std::regex("process id=\\d+"), "process id=<pid>");
    return withoutFinalLineEnds(text);
}

const std::filesystem::path checkout = std::filesystem::path(VANQUIL_TEST_DATA) / ".." / "..";
const std::filesystem::path dataFolder = checkout / "data";
const std::string binFolder = std::filesystem::path(VANQUIL_PATH).parent_path().string() + "/";

class HelpExamples : public testing::TestWithParam<std::filesystem::path> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "data");
        std::filesystem::copy(dataFolder / "examples", dir / "data" / "examples",
                              std::filesystem::copy_options::recursive);
    }

    // Runs a shell command in the page's folder as a user would, with no display, a home of its own and
    // the build's programs first on the PATH, as the README has them; its standard output and error go
    // to one file. The exit status. Under the address sanitizer a program's leak check at its exit runs
    // in a process of its own: an application that ends as its agent is let go would leave one for the
    // end of the run to find, end and count, which no page shows.
    int run(const std::string& command)
    {
        const std::string line = "cd " + shellQuote(dir.string()) + " && env -u DISPLAY" +
                                 (addressSanitizer ? " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"" : "") +
                                 " HOME=" + shellQuote(dir.string()) +
                                 " PATH=" + shellQuote(binFolder) + ":\"$PATH\"" +
                                 " XDG_STATE_HOME=" + shellQuote((dir / "state").string()) +
                                 " XDG_CONFIG_HOME=" + shellQuote((dir / "config").string()) +
                                 " VANQUIL_DATA_DIR=" + shellQuote(dataFolder.string()) + " timeout 120 sh -c " +
                                 shellQuote(command) + " >" + shellQuote((dir / "printed").string()) + " 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string printed() { return readFile(dir / "printed"); }

    // The lines that a script printed, between its start and the end of the project.
    std::string runScript(const std::string& file, int& exitCode)
    {
        std::ofstream(dir / "example-run.vqp")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n <Options>\n"
               "  <Launch WaitForAgent=\"0\" LaunchBrowser=\"0\"/>\n </Options>\n <Scripts>\n  <Script File=\""
            << file << "\"/>\n </Scripts>\n</Project>\n";
        exitCode = run(VANQUIL_PATH + std::string(" -b -p example-run.vqp -r"));
        const std::string all = printed();
        const std::string start = "Starting script " + file + "\n";
        const size_t from = all.find(start);
        const size_t to = all.find("\n\nProject execution finished.\n");
        if (from == std::string::npos || to == std::string::npos || to < from)
            return "(no script run)\n" + all;
        return all.substr(from + start.size(), to - from - start.size());
    }

    // A command as typed on the page, with the build's programs.
    std::string command(const std::string& typed)
    {
        return std::regex_replace(typed, std::regex("(^|[ ;&|])build/bin/"), "$1" + binFolder);
    }

    void write(const HelpBlock& block)
    {
        ASSERT_FALSE(block.file.empty()) << "a " << block.kind << " block without data-file";
        const std::filesystem::path file = dir / block.file;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << block.text;
    }

    // Whether another block of the page names the file.
    static bool usedElsewhere(const std::vector<HelpBlock>& blocks, size_t self)
    {
        const std::string name = std::filesystem::path(blocks[self].file).filename().string();
        for (size_t i = 0; i < blocks.size(); ++i)
            if (i != self && blocks[i].text.find(name) != std::string::npos)
                return true;
        return false;
    }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
};

TEST_P(HelpExamples, RunAsThePageSays)
{
    const std::vector<HelpBlock> blocks = helpBlocks(readFile(GetParam()));
    const std::string readme = readFile(checkout / "README.md");
    for (const HelpBlock& block : blocks)
        if (block.kind == "file" || block.kind == "script")
            write(block);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const HelpBlock& block = blocks[i];
        const bool withOutput = i + 1 < blocks.size() && blocks[i + 1].kind == "output";
        const HelpBlock* output = withOutput ? &blocks[i + 1] : nullptr;
        const int expectedExit = output && !output->exit.empty() ? std::stoi(output->exit) : 0;
        SCOPED_TRACE("block " + std::to_string(i) + " (" + block.kind + " " + block.file + "):\n" + block.text);
        if (block.kind == "script" && output) {
            int exitCode = -1;
            const std::string lines = runScript(block.file, exitCode);
            EXPECT_EQ(settled(lines), settled(output->text));
            EXPECT_EQ(exitCode, expectedExit);
        } else if ((block.kind == "script" || block.kind == "file") && std::filesystem::exists(checkout / block.file)) {
            EXPECT_EQ(withoutFinalLineEnds(readFile(checkout / block.file)), withoutFinalLineEnds(block.text))
                << "the page shows " << block.file << " otherwise than the checkout holds it";
        } else if (block.kind == "script" || block.kind == "file") {
            EXPECT_TRUE(usedElsewhere(blocks, i)) << block.file << " shows no output and no example uses it";
        } else if (block.kind == "command") {
            const int exitCode = run(command(block.text));
            const std::string shown = output && !output->file.empty() ? readFile(dir / output->file) : printed();
            EXPECT_EQ(settled(shown), output ? settled(output->text) : std::string());
            EXPECT_EQ(exitCode, expectedExit);
        } else if (block.kind == "output") {
            EXPECT_TRUE(i > 0 && (blocks[i - 1].kind == "script" || blocks[i - 1].kind == "command"))
                << "an output block must follow the script or command that prints it";
        } else if (block.kind == "vqs") {
            std::ofstream(dir / "engine-example.vqs") << block.text;
            int exitCode = -1;
            const std::string lines = runScript("engine-example.vqs", exitCode);
            EXPECT_EQ(lines.find("Terminating script."), std::string::npos) << lines;
            EXPECT_EQ(lines.find("(no script run)"), std::string::npos) << lines;
        } else if (block.kind == "setup") {
            std::istringstream lines(block.text);
            for (std::string line; std::getline(lines, line);)
                EXPECT_NE(readme.find(line), std::string::npos) << "not in the README: " << line;
        } else {
            ADD_FAILURE() << "unknown kind of block: " << block.kind;
        }
    }
}

std::string pageName(const testing::TestParamInfo<std::filesystem::path>& info)
{
    std::string name = std::filesystem::relative(info.param, helpFolder()).replace_extension().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpExamples, testing::ValuesIn(helpPages()), pageName);

} // namespace
