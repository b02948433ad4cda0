// Every file a batch run writes on its own (the messages, the report, the trace log, the class cache)
// and standard output and standard error, each aimed at a file the run reads: by its name, through a
// link, or at a name the run will read as a class file; and through a link that leads nowhere. A
// row that aims a write at a file the run reads is refused before anything runs, with its reason on a
// standard stream that is no such file; a row that aims nowhere harmful runs. Either way every file
// the run reads keeps its bytes.
#include "support/batch_job.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "support/written_file_aims.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Writer { messages, report, traceLog, classCache, standardOutput, standardError, bothStandardStreams };

const char* writerName(Writer writer)
{
    switch (writer) {
    case Writer::messages: return "Messages";
    case Writer::report: return "Report";
    case Writer::traceLog: return "TraceLog";
    case Writer::classCache: return "ClassCache";
    case Writer::standardOutput: return "StandardOutput";
    case Writer::standardError: return "StandardError";
    case Writer::bothStandardStreams: return "BothStandardStreams";
    }
    return "?";
}

const Input everyInput[] = {Input::project,          Input::script,           Input::include,
                            Input::runFilter,        Input::projectClassFile, Input::programClassFile,
                            Input::classCache,       Input::preferences,      Input::globalClassFile};

struct Row {
    Writer writer;
    Aim aim;
    Input input;
    bool refused;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << writerName(row.writer) << aimName(row.aim) << inputName(row.input);
}

// What a finished program left.
struct Outcome {
    bool ended = false;
    int status = -1;
    std::string out;
    std::string err;
};

class RunFiles : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"p/classinfo", "data/classinfo", "config", "state/Vanquil/Logs", "made"})
            fs::create_directories(dir / folder);
        paths = {
            {Input::project, dir / "p" / "p.vqp"},
            {Input::script, dir / "p" / "s.vqs"},
            {Input::include, dir / "p" / "inc.vqs"},
            {Input::runFilter, dir / "filter.vqd"},
            {Input::projectClassFile, dir / "p" / "classinfo" / "mine.xml"},
            {Input::programClassFile, dir / "data" / "classinfo" / "global.xml"},
            {Input::classCache, dir / "p" / "classinfo" / "_cachedClassInfo.xml"},
            {Input::preferences, dir / "config" / "Vanquil 3.conf"},
            {Input::globalClassFile, dir / "data" / "flex_classes.xml"},
        };
    }

    fs::path traceLog() const { return dir / "state" / "Vanquil" / "Logs" / "Vanquil 3.log"; }
    fs::path cache() const { return dir / "p" / "classinfo" / "_cachedClassInfo.xml"; }

    // The files the run reads, each where the row put it, with what each holds; the class cache only
    // when the row leaves its name alone.
    void writeInputs(bool withCache)
    {
        const std::map<Input, std::string> texts = {
            {Input::project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project App=\"Vanquil\" Version=\"1.0\">\n"
                             " <Options>\n  <Launch AppLoadType=\"execcommand\" sdkVer=\"3.5\" loaderURL=\"\" Param=\"" +
                                 std::string(VQSIMAPP_PATH) +
                                 " --hostile many-classes --class-count 2\" CloseBrowser=\"1\" WaitForAgent=\"1\" "
                                 "LaunchBrowser=\"1\"/>\n </Options>\n <Scripts>\n  <Script File=\"" +
                                 paths[Input::script].string() + "\"/>\n </Scripts>\n</Project>\n"},
            {Input::script, "include \"" + paths[Input::include].string() + "\";\ntrace(\"ran\", included);\n"},
            {Input::include, "var included = 1;\n"},
            {Input::runFilter, "[ProjectView/DisabledScripts]\n"},
            {Input::projectClassFile, "<AllClasses><ClassInfo Name=\"Mine\"/></AllClasses>\n"},
            {Input::programClassFile, "<AllClasses><ClassInfo Name=\"Program\"/></AllClasses>\n"},
            {Input::classCache, "<AllClasses>\n <ClassInfo Name=\"Cached\"/>\n</AllClasses>\n"},
            {Input::preferences, "[Runner]\nBreakErrors=1\n"},
            {Input::globalClassFile, "<AllClasses><ClassInfo Name=\"Global\"/></AllClasses>\n"},
        };
        for (const auto& [input, text] : texts) {
            if (input == Input::classCache && !withCache)
                continue;
            fs::create_directories(paths[input].parent_path());
            std::ofstream(paths[input], std::ios::binary) << text;
            held[input] = text;
        }
    }

    // Runs the program with its folders in the test's own, standard output and standard error appended
    // to the files named, as a shell's >> does, so that what a stream held before stays; waits for it
    // within a deadline.
    Outcome run(const std::vector<std::string>& options, const fs::path& out, const fs::path& err)
    {
        std::vector<std::string> args = {"-b", "-p", paths[Input::project].string(), "-r", "-t", "60",
                                         "-rf", paths[Input::runFilter].string()};
        args.insert(args.end(), options.begin(), options.end());
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int errorOutput = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        BatchJob job;
        const bool started =
            output >= 0 && errorOutput >= 0 &&
            job.start(dir, args, {"VANQUIL_DATA_DIR=" + (dir / "data").string(), "LC_ALL=C.UTF-8"}, {}, output, errorOutput);
        for (const int descriptor : {output, errorOutput})
            if (descriptor >= 0)
                close(descriptor);
        Outcome outcome;
        if (!started)
            return outcome;
        outcome.status = job.endStatus(std::chrono::seconds(addressSanitizer ? 240 : 120));
        outcome.ended = !job.hung();
        return outcome;
    }

    TempDir temp;
    const fs::path& dir = temp.path;
    std::map<Input, fs::path> paths;
    std::map<Input, std::string> held;
};

class WrittenFiles : public RunFiles, public testing::WithParamInterface<Row> {};

// The refusal's wording: the writer as it is named, then the file it would write over.
std::string refusal(const std::string& writer, const std::string& input)
{
    std::string text = writer + " and " + input + " are the same file.\n";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

TEST_P(WrittenFiles, NoWriteReachesAFileTheRunReads)
{
    const Row& row = GetParam();
    // Where the writer goes: the file of that name, or a link at that name.
    fs::path writerPath;
    switch (row.writer) {
    case Writer::messages:
    case Writer::report: writerPath = dir / "written.txt"; break;
    case Writer::traceLog: writerPath = traceLog(); break;
    case Writer::classCache: writerPath = cache(); break;
    default: break;
    }
    // A file the run reads that the row names: the writer's own file, or where its link leads.
    fs::path aimedAt = row.input == Input::none ? fs::path() : paths[row.input];
    const fs::path nowhere = dir / "made" / "new.txt";
    switch (row.aim) {
    case Aim::name:
        // Outputs that the command line names go where the file is; a file the run reads that can be
        // named anything goes where the writer is.
        if (row.writer == Writer::traceLog || row.writer == Writer::classCache)
            paths[row.input] = aimedAt = writerPath;
        else
            writerPath = aimedAt;
        break;
    case Aim::classFileToBe:
        aimedAt = dir / (row.writer == Writer::report ? "data" : "p") / "classinfo" / "new.xml";
        if (row.writer != Writer::traceLog)
            writerPath = aimedAt;
        break;
    case Aim::notAClassFile:
        writerPath = dir / "p" / "classinfo" / (row.writer == Writer::report ? "new.txt" : ".new.xml");
        break;
    default: break;
    }
    // Where the cache is written, its name holds what the row put there.
    writeInputs(row.writer != Writer::classCache);
    if (row.aim == Aim::link || row.aim == Aim::linkToNothing ||
        (row.aim == Aim::classFileToBe && row.writer == Writer::traceLog)) {
        fs::remove(writerPath);
        fs::create_symlink(row.aim == Aim::linkToNothing ? nowhere : aimedAt, writerPath);
    }

    std::vector<std::string> options;
    if (row.writer == Writer::messages)
        options = {"-o", writerPath.string()};
    else if (row.writer == Writer::report)
        options = {"-ox", writerPath.string()};
    const bool outIsInput = row.writer == Writer::standardOutput || row.writer == Writer::bothStandardStreams;
    const bool errIsInput = row.writer == Writer::standardError || row.writer == Writer::bothStandardStreams;
    const Outcome outcome = run(options, outIsInput ? aimedAt : dir / "stdout", errIsInput ? aimedAt : dir / "stderr");
    ASSERT_TRUE(outcome.ended) << "still running at the deadline";
    const std::string out = outIsInput ? std::string() : readFile(dir / "stdout");
    const std::string err = errIsInput ? std::string() : readFile(dir / "stderr");

    // A run that goes on stores the classes its application sent in the cache, its own file.
    if (!row.refused)
        held.erase(Input::classCache);
    for (const auto& [input, text] : held)
        EXPECT_EQ(readFile(paths[input]), text) << description(input) << " " << paths[input];
    if (!row.refused) {
        const std::string messages = row.writer == Writer::messages ? readFile(writerPath) : out;
        EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << messages << err;
        EXPECT_NE(messages.find("s.vqs(2) ran 1"), std::string::npos) << messages << err;
        if (row.writer == Writer::classCache) {
            // The link is replaced by the cache; nothing is made where it led.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache())));
            EXPECT_NE(readFile(cache()).find("<ClassInfo Name=\"Many1\""), std::string::npos);
            EXPECT_FALSE(fs::exists(nowhere));
        } else if (row.aim == Aim::linkToNothing) {
            // Followed: the file is made where the link leads, and the link stays.
            EXPECT_TRUE(fs::is_symlink(writerPath));
            const std::string made = readFile(nowhere);
            const char* expected = row.writer == Writer::messages ? "s.vqs(2) ran 1"
                                   : row.writer == Writer::report ? "<Report"
                                                                  : "Starting app";
            EXPECT_NE(made.find(expected), std::string::npos) << made.substr(0, 2000);
        } else {
            EXPECT_TRUE(fs::exists(writerPath));
        }
        return;
    }
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 2) << out << err;
    std::string writer;
    switch (row.writer) {
    case Writer::messages: writer = "the output file '" + writerPath.string() + "'"; break;
    case Writer::report: writer = "the XML report file '" + writerPath.string() + "'"; break;
    case Writer::traceLog: writer = "the trace log '" + traceLog().string() + "'"; break;
    case Writer::classCache: writer = "the class cache '" + cache().string() + "'"; break;
    case Writer::standardOutput:
    case Writer::bothStandardStreams: writer = "standard output"; break;
    case Writer::standardError: writer = "standard error"; break;
    }
    const std::string what = row.aim == Aim::classFileToBe ? "the class file" : description(row.input);
    const std::string reason = refusal(writer, what + " '" + aimedAt.string() + "'");
    // The reason goes to standard error, else to standard output, never to a file the run reads.
    EXPECT_EQ(err, errIsInput ? "" : reason);
    EXPECT_EQ(out, errIsInput && !outIsInput ? reason : "");
    EXPECT_FALSE(fs::exists(dir / "p" / "classinfo" / "new.xml"));
    EXPECT_FALSE(fs::exists(dir / "data" / "classinfo" / "new.xml"));
    if (row.writer == Writer::traceLog && row.aim != Aim::name) {
        EXPECT_TRUE(fs::is_symlink(traceLog()));
    }
}

// A line the toolkit refuses names no file the run would read, since no run follows: its error and
// usage go to standard error as they always do, wherever that leads.
TEST_F(RunFiles, ARefusedLineNamesNoFileAndItsUsageGoesToStandardError)
{
    writeInputs(true);
    const Outcome outcome = run({"-x"}, dir / "stdout", paths[Input::script]);
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 2);
    const std::string script = readFile(paths[Input::script]);
    EXPECT_EQ(script.substr(0, held[Input::script].size()), held[Input::script]);
    EXPECT_NE(script.find("Unknown option 'x'"), std::string::npos) << script;
    EXPECT_EQ(readFile(dir / "stdout"), "");
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    for (const Writer writer : {Writer::messages, Writer::report}) {
        for (const Input input : everyInput) {
            table.push_back({writer, Aim::name, input, true});
            table.push_back({writer, Aim::link, input, true});
        }
        table.push_back({writer, Aim::linkToNothing, Input::none, false});
        table.push_back({writer, Aim::classFileToBe, Input::none, true});
        table.push_back({writer, Aim::notAClassFile, Input::none, false});
    }
    // The trace log's name ends in ".log": only a file the run reads that can be named anything can be
    // at its name.
    for (const Input input : {Input::project, Input::script, Input::include, Input::runFilter})
        table.push_back({Writer::traceLog, Aim::name, input, true});
    for (const Input input : everyInput)
        table.push_back({Writer::traceLog, Aim::link, input, true});
    table.push_back({Writer::traceLog, Aim::linkToNothing, Input::none, false});
    table.push_back({Writer::traceLog, Aim::classFileToBe, Input::none, true});
    // The cache is replaced under its name: a link there leads the write nowhere, but a file the run
    // reads by the cache's name would change.
    for (const Input input : {Input::script, Input::include, Input::runFilter})
        table.push_back({Writer::classCache, Aim::name, input, true});
    for (const Input input : everyInput)
        if (input != Input::classCache)
            table.push_back({Writer::classCache, Aim::link, input, false});
    table.push_back({Writer::classCache, Aim::linkToNothing, Input::none, false});
    for (const Writer writer : {Writer::standardOutput, Writer::standardError, Writer::bothStandardStreams})
        for (const Input input : everyInput)
            table.push_back({writer, Aim::name, input, true});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryFileWritten, WrittenFiles, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(writerName(info.param.writer)) + aimName(info.param.aim) +
                                    inputName(info.param.input);
                         });

} // namespace
