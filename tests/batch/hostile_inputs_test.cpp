// Every file the programs read for themselves, each replaced by something hostile: a FIFO nobody
// writes, a link to an endless device, a folder, a file past its bound, nesting a hundred thousand
// levels deep, one token of megabytes, bytes that are not UTF-8, NUL bytes. Each row must end with a
// clear message within seconds, in bounded memory, without a crash. A file the programs read later
// gets its row here.
#include "support/batch_job.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Hostile { fifo, linkToDevZero, folder, pastBound, deepNesting, longToken, invalidUtf8, nulBytes };

const char* hostileName(Hostile kind)
{
    switch (kind) {
    case Hostile::fifo: return "Fifo";
    case Hostile::linkToDevZero: return "LinkToDevZero";
    case Hostile::folder: return "Folder";
    case Hostile::pastBound: return "PastBound";
    case Hostile::deepNesting: return "DeepNesting";
    case Hostile::longToken: return "LongToken";
    case Hostile::invalidUtf8: return "InvalidUtf8";
    case Hostile::nulBytes: return "NulBytes";
    }
    return "?";
}

enum class Syntax { xml, script, ini };

constexpr size_t mebibyte = 1024 * 1024;
constexpr int nestingDepth = 100000;
// A token this long, or as long as the file's bound leaves room for.
constexpr size_t tokenLength = 16 * mebibyte;

// The hostile part of a file, in the file's own syntax, to go where its wrapping puts it.
std::string hostileText(Syntax syntax, Hostile kind, size_t bound)
{
    const std::string token(std::min(tokenLength, bound - 4096), 'A');
    switch (syntax) {
    case Syntax::xml:
        switch (kind) {
        case Hostile::deepNesting: {
            std::string text;
            for (int i = 0; i < nestingDepth; ++i)
                text += "<x>";
            for (int i = 0; i < nestingDepth; ++i)
                text += "</x>";
            return text;
        }
        case Hostile::longToken: return "<x a=\"" + token + "\"/>";
        case Hostile::invalidUtf8: return "<x a=\"\xff\xfe\xc3\"/>";
        case Hostile::nulBytes: return std::string("<x/>\0<x/>", 9);
        default: break;
        }
        break;
    case Syntax::script:
        switch (kind) {
        case Hostile::deepNesting:
            return "var x = " + std::string(nestingDepth, '(') + "1" + std::string(nestingDepth, ')') + ";";
        case Hostile::longToken: return "var x = '" + token + "';";
        case Hostile::invalidUtf8: return "var x = '\xff\xfe\xc3';";
        case Hostile::nulBytes: return std::string("var x = 1;\0", 11);
        default: break;
        }
        break;
    case Syntax::ini:
        switch (kind) {
        case Hostile::deepNesting: {
            std::string group = "[a";
            for (int i = 1; i < nestingDepth; ++i)
                group += "/a";
            return group + "]\nx=1\n";
        }
        case Hostile::longToken: return "x=" + token + "\n";
        case Hostile::invalidUtf8: return "x=\xff\xfe\xc3\n";
        case Hostile::nulBytes: return std::string("x=1\0\n", 5);
        default: break;
        }
        break;
    }
    return {};
}

const char* const launchedProject = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="execcommand" sdkVer="3.5" loaderURL="" Param=")" VQSIMAPP_PATH
                                    R"(" CloseBrowser="1" WaitForAgent="1" LaunchBrowser="1"/>
 </Options>
 <Scripts>
  <Script File="s.vqs"/>
 </Scripts>
)";

const char* const goodScript = "include \"inc.vqs\";\ntrace('ran');\n";

// One file a program reads: where it lies in the test's folder, its syntax and bound, how the file
// holds hostile text, and what the program says when the file is refused.
struct InputFile {
    const char* name;
    const char* path;
    Syntax syntax;
    size_t bound;
    std::string (*wrap)(const std::string& hostile);
    // When the file is vqxml2html's input rather than one of a batch run's.
    bool report = false;
};

std::string asProject(const std::string& hostile)
{
    return launchedProject + hostile + "</Project>\n";
}

std::string asScript(const std::string& hostile)
{
    return hostile + "\ntrace('ran');\n";
}

std::string asIni(const std::string& hostile)
{
    return "[ProjectView]\n" + hostile;
}

std::string asClassFile(const std::string& hostile)
{
    return "<AllClasses><ClassInfo Name=\"Fine\"/>" + hostile + "</AllClasses>";
}

std::string asReport(const std::string& hostile)
{
    return "<Report App=\"Vanquil\" Version=\"3.7\" Project=\"p.vqp\"><Scripts>" + hostile + "</Scripts></Report>";
}

const InputFile inputFiles[] = {
    {"Project", "p/p.vqp", Syntax::xml, 16 * mebibyte, asProject},
    {"Script", "p/s.vqs", Syntax::script, 16 * mebibyte, asScript},
    {"Include", "p/inc.vqs", Syntax::script, 16 * mebibyte, asScript},
    {"RunFilter", "filter.ini", Syntax::ini, 4 * mebibyte, asIni},
    {"Preferences", "config/Vanquil 3.conf", Syntax::ini, 4 * mebibyte, asIni},
    {"GlobalClassFile", "data/flex_classes.xml", Syntax::xml, 32 * mebibyte, asClassFile},
    {"ProgramClassFolder", "data/classinfo/h.xml", Syntax::xml, 32 * mebibyte, asClassFile},
    {"ProjectClassFolder", "p/classinfo/h.xml", Syntax::xml, 32 * mebibyte, asClassFile},
    {"ClassCache", "p/classinfo/_cachedClassInfo.xml", Syntax::xml, 32 * mebibyte, asClassFile},
    {"Report", "r.xml", Syntax::xml, 256 * mebibyte, asReport, true},
};

struct Row {
    const InputFile* file;
    Hostile kind;
    // What the output says of this file; empty where the file is taken and the run goes on ("ran").
    std::string says;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.file->name << hostileName(row.kind);
}

// What a finished program left.
struct Outcome {
    bool ended = false;
    int status = 0;
    long peakKilobytes = 0;
    std::string output;
};

class HostileInputs : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "p" / "classinfo");
        fs::create_directories(dir / "data" / "classinfo");
        fs::create_directories(dir / "config");
        fs::copy_file(fs::path(VANQUIL_TEST_DATA) / ".." / ".." / "data" / "flex_classes.xml",
                      dir / "data" / "flex_classes.xml");
        write("p/p.vqp", asProject(""));
        write("p/s.vqs", goodScript);
        write("p/inc.vqs", "trace('included');\n");
        write("r.xml", asReport(""));
    }

    void write(const fs::path& name, const std::string& text)
    {
        fs::remove_all(dir / name);
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    void makeHostile(const InputFile& file, Hostile kind)
    {
        const fs::path path = dir / file.path;
        fs::remove_all(path);
        switch (kind) {
        case Hostile::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Hostile::linkToDevZero: fs::create_symlink("/dev/zero", path); break;
        case Hostile::folder: fs::create_directory(path); break;
        case Hostile::pastBound:
            std::ofstream(path).close();
            fs::resize_file(path, file.bound + 1); // sparse: no disk taken
            break;
        default: write(file.path, file.wrap(hostileText(file.syntax, kind, file.bound))); break;
        }
    }

    // Runs the program with its folders in the test's own, standard output and error to one file;
    // waits for it within a deadline.
    Outcome run(const InputFile& file)
    {
        std::vector<std::string> args;
        BatchJob job;
        if (file.report) {
            job.program = VQXML2HTML_PATH;
            args = {"-i", (dir / file.path).string(), "-o", (dir / "r.html").string()};
        } else {
            args = {"-b", "-p", (dir / "p" / "p.vqp").string(), "-r", "-t", "30"};
            if (std::string(file.name) == "RunFilter")
                args.insert(args.end(), {"-rf", (dir / file.path).string()});
        }
        const int output = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Outcome outcome;
        const bool started = output >= 0 && job.start(dir, args, {"VANQUIL_DATA_DIR=" + (dir / "data").string(), "LC_ALL=C.UTF-8"},
                                                      {}, output, output);
        if (output >= 0)
            close(output);
        if (!started)
            return outcome;
        // The toolkit reads a settings file into a buffer it grows a kilobyte at a time; the address
        // sanitizer's allocator maps and copies each growth anew, minutes for a long line on a busy machine.
        outcome.status = job.endStatus(std::chrono::seconds(addressSanitizer ? 420 : 60));
        outcome.ended = !job.hung();
        outcome.peakKilobytes = job.peakKilobytes();
        outcome.output = readFile(dir / "out.txt");
        return outcome;
    }

    // Whether what makeHostile put there still stands as it was: a refused file is neither written
    // over nor taken away (the class cache's name is moved aside, keeping what stood there).
    bool standsAsMade(const InputFile& file, Hostile kind)
    {
        const bool cache = std::string(file.name) == "ClassCache";
        const fs::path path = cache ? dir / (std::string(file.path) + ".bad") : dir / file.path;
        const fs::file_status status = fs::symlink_status(path);
        switch (kind) {
        case Hostile::fifo: return fs::is_fifo(status);
        case Hostile::linkToDevZero: return fs::is_symlink(status);
        case Hostile::folder: return fs::is_directory(status);
        case Hostile::pastBound: return fs::is_regular_file(status) && fs::file_size(path) == file.bound + 1;
        default: return true;
        }
    }

    TempDir temp;
    const fs::path& dir = temp.path;
};

// Far above what a run of these files takes (some 150 MB for the longest token), far below what
// reading without a bound took.
constexpr long memoryBoundKilobytes = 1024L * 1024L;

TEST_P(HostileInputs, EndWithAClearMessageWithinSecondsInBoundedMemory)
{
    const Row& row = GetParam();
    makeHostile(*row.file, row.kind);
    const Outcome outcome = run(*row.file);
    RecordProperty("peakKilobytes", std::to_string(outcome.peakKilobytes));
    ASSERT_TRUE(outcome.ended) << "still running at the deadline\n" << outcome.output.substr(0, 2000);
    EXPECT_FALSE(WIFSIGNALED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status) << "\n"
                                              << outcome.output.substr(0, 2000);
    if (!addressSanitizer) {
        EXPECT_LT(outcome.peakKilobytes, memoryBoundKilobytes);
    }
    EXPECT_TRUE(standsAsMade(*row.file, row.kind));
    if (row.says.empty() && row.file->report) {
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.output.substr(0, 2000);
        return;
    }
    const std::string expected = row.says.empty() ? "s.vqs(2) ran" : row.says;
    EXPECT_NE(outcome.output.find(expected), std::string::npos) << outcome.output.substr(0, 2000);
}

const InputFile& input(const char* name)
{
    for (const InputFile& file : inputFiles)
        if (std::string(file.name) == name)
            return file;
    throw std::logic_error(name);
}

std::vector<Row> rows()
{
    const std::string notRegular = "The file is not a regular file.";
    const auto larger = [](size_t bound) {
        return "The file is larger than " + std::to_string(bound / mebibyte) + " MB.";
    };
    const std::string classTooDeep = "Elements nested deeper than 32 levels.";
    std::vector<Row> table;
    const auto add = [&](const char* file, std::vector<std::pair<Hostile, std::string>> cases) {
        for (auto& [kind, says] : cases)
            table.push_back({&input(file), kind, says});
    };
    add("Project", {{Hostile::fifo, notRegular},
                    {Hostile::linkToDevZero, notRegular},
                    {Hostile::folder, "Is a directory"},
                    {Hostile::pastBound, larger(16 * mebibyte)},
                    {Hostile::deepNesting, "Elements nested deeper than 256 levels."},
                    {Hostile::longToken, ""},
                    {Hostile::invalidUtf8, "Invalid or corrupted file"},
                    {Hostile::nulBytes, "Invalid or corrupted file"}});
    add("Script", {{Hostile::fifo, "Cannot find script file s.vqs"},
                   {Hostile::linkToDevZero, "Cannot find script file s.vqs"},
                   {Hostile::folder, "Cannot find script file s.vqs"},
                   {Hostile::pastBound, "s.vqs: The file is larger than 16 MB. Terminating script."},
                   {Hostile::deepNesting, "s.vqs(1) Maximum expression nesting reached"},
                   {Hostile::longToken, "s.vqs(1) String too long"},
                   {Hostile::invalidUtf8, "s.vqs: invalid UTF-8 at byte 9"},
                   {Hostile::nulBytes, "s.vqs(1) Invalid symbol"}});
    add("Include", {{Hostile::fifo, "s.vqs(1) Cannot find file inc.vqs"},
                    {Hostile::linkToDevZero, "s.vqs(1) Cannot find file inc.vqs"},
                    {Hostile::folder, "s.vqs(1) Cannot find file inc.vqs"},
                    {Hostile::pastBound, "inc.vqs: The file is larger than 16 MB. Terminating script."},
                    {Hostile::deepNesting, "inc.vqs(1) Maximum expression nesting reached"},
                    {Hostile::longToken, "inc.vqs(1) String too long"},
                    {Hostile::invalidUtf8, "inc.vqs: invalid UTF-8 at byte 9"},
                    {Hostile::nulBytes, "inc.vqs(1) Invalid symbol"}});
    const std::string folder = "Is a directory";
    for (const char* settings : {"RunFilter", "Preferences"})
        add(settings, {{Hostile::fifo, notRegular},
                       {Hostile::linkToDevZero, notRegular},
                       {Hostile::folder, folder},
                       {Hostile::pastBound, larger(4 * mebibyte)},
                       {Hostile::deepNesting, ""},
                       {Hostile::longToken, ""},
                       {Hostile::invalidUtf8, ""},
                       {Hostile::nulBytes, ""}});
    // A folder among the class files is no class file; the cache's name is taken whatever stands there.
    for (const char* classFile : {"GlobalClassFile", "ProgramClassFolder", "ProjectClassFolder", "ClassCache"}) {
        const bool inFolder = std::string(classFile) != "GlobalClassFile";
        add(classFile, {{Hostile::fifo, notRegular},
                        {Hostile::linkToDevZero, notRegular},
                        {Hostile::folder, inFolder && std::string(classFile) != "ClassCache" ? "" : folder},
                        {Hostile::pastBound, larger(32 * mebibyte)},
                        {Hostile::deepNesting, classTooDeep},
                        {Hostile::longToken, ""},
                        {Hostile::invalidUtf8, inFolder ? "invalid UTF-8 at byte" : "Cannot load environment file"},
                        {Hostile::nulBytes, "Cannot load environment file"}});
    }
    // The report's elements that are not its own are skipped, however deep.
    add("Report", {{Hostile::fifo, "Cannot open input file"},
                   {Hostile::linkToDevZero, notRegular},
                   {Hostile::folder, "Is a directory"},
                   {Hostile::pastBound, larger(256 * mebibyte)},
                   {Hostile::deepNesting, ""},
                   {Hostile::longToken, ""},
                   {Hostile::invalidUtf8, "Cannot open input file"},
                   {Hostile::nulBytes, "Cannot open input file"}});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryFileRead, HostileInputs, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.file->name) + hostileName(info.param.kind);
                         });

} // namespace
