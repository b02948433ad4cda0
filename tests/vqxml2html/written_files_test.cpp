// Every file vqxml2html writes (the page, its trace log, and standard output and standard error with
// what it says of a failure or of a line it refuses), each aimed at the report it reads: by its name,
// through a link, or, for a standard stream, opened by the shell to append to the report or to write
// over it from its start; and through a link that leads nowhere. The report keeps its bytes in every
// row; a page aimed at it is refused, a trace log aimed at it is not written, a failure is said on a
// standard stream that is not the report, or nowhere, and so is the usage of a refused line, wherever
// the line names the report.
#include "support/shell_quote.h"
#include "support/temp_dir.h"
#include "support/written_file_aims.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path reportData = fs::path(VANQUIL_TEST_DATA) / "report";

enum class Writer { page, traceLog, standardOutput, standardError, bothStandardStreams };

// What the command line asks for: a page, a page in a folder that is not there, the standard stream
// itself as the page; or nothing the tool accepts: no page named, help asked for before the report is
// named, an unknown option before it, or an argument that is not UTF-8.
enum class Line { converts, pageInAMissingFolder, pageOnTheStream, refused, help, unknownOptionFirst, notUtf8 };

bool isRefused(Line line)
{
    return line >= Line::refused;
}

// How the shell opens a standard stream on the report: ">>" or "<>".
enum class Opening { append, readWrite };

struct Row {
    Writer writer;
    Aim aim;
    Line line = Line::converts;
    Opening opening = Opening::append;
};

std::string rowName(const Row& row)
{
    static const char* const writers[] = {"Page", "TraceLog", "StandardOutput", "StandardError", "BothStandardStreams"};
    static const char* const lines[] = {"",         "OnAFailure",        "AsThePage",         "OnARefusedLine",
                                        "OnHelp", "OnAnUnknownOption", "OnAnArgumentNotUtf8"};
    const bool stream = row.writer != Writer::page && row.writer != Writer::traceLog;
    return std::string(writers[static_cast<int>(row.writer)]) + aimName(row.aim) + "Report" +
           lines[static_cast<int>(row.line)] + (stream ? row.opening == Opening::append ? "Appended" : "WrittenOver" : "");
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << rowName(row);
}

class WrittenFiles : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        fs::create_directories(logFolder);
        fs::create_directories(dir / "made");
        fs::copy_file(reportData / "golden_report.xml", report);
        held = readFile(report);
    }

    // Runs the tool in the test's folder with no display and a home of its own; each standard stream goes
    // to the file given as the shell's redirection says. The exit status.
    int run(const std::string& args, const std::string& redirections)
    {
        const std::string command = "cd " + shellQuote(dir.string()) + " && env -u DISPLAY HOME=" +
                                    shellQuote(dir.string()) + " XDG_STATE_HOME=" + shellQuote((dir / "state").string()) +
                                    " " + VQXML2HTML_PATH + " " + args + " " + redirections;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir temp;
    const fs::path& dir = temp.path;
    const fs::path logFolder = dir / "state" / "Vanquil" / "Logs";
    const fs::path traceLog = logFolder / "vqxml2hmtl.log";
    fs::path report = dir / "report.xml";
    std::string held;
};

TEST_P(WrittenFiles, NoWriteReachesTheReport)
{
    const Row& row = GetParam();
    const fs::path nowhere = dir / "made" / "new";
    fs::path page = dir / "page.html";
    // Where the writer goes: the report's own name, or a link to the report or to nothing.
    const auto aim = [&](const fs::path& writer) {
        if (row.aim == Aim::link || row.aim == Aim::linkToNothing)
            fs::create_symlink(row.aim == Aim::link ? report : nowhere, writer);
    };
    if (row.writer == Writer::page) {
        if (row.aim == Aim::name)
            page = report;
        aim(page);
    } else if (row.writer == Writer::traceLog) {
        if (row.aim == Aim::name) {
            fs::rename(report, traceLog);
            report = traceLog;
        }
        aim(traceLog);
    }
    const bool outIsReport = row.writer == Writer::standardOutput || row.writer == Writer::bothStandardStreams;
    const bool errIsReport = row.writer == Writer::standardError || row.writer == Writer::bothStandardStreams;
    std::string pageArg = page.filename().string();
    if (row.line == Line::pageInAMissingFolder)
        pageArg = "nofolder/page.html";
    else if (row.line == Line::pageOnTheStream)
        pageArg = errIsReport && !outIsReport ? "/dev/stderr" : "/dev/stdout";
    const std::string input = "-i " + shellQuote(report.string());
    std::string args = input + " -o " + pageArg;
    switch (row.line) {
    case Line::refused: args = input; break;
    case Line::help: args = "-h " + input; break;
    case Line::unknownOptionFirst: args = "--bogus " + input + " -o " + pageArg; break;
    case Line::notUtf8: args = "-o \"$(printf 'p\\377.html')\" " + input; break;
    default: break;
    }
    const std::string opening = row.opening == Opening::append ? ">>" : "<>";
    const std::string redirections =
        (outIsReport ? "1" + opening + "report.xml" : std::string(">stdout")) + " " +
        (errIsReport ? "2" + opening + "report.xml" : std::string("2>stderr"));
    const int status = run(args, redirections);
    const std::string out = outIsReport ? std::string() : readFile(dir / "stdout");
    const std::string err = errIsReport ? std::string() : readFile(dir / "stderr");

    EXPECT_EQ(readFile(report), held) << out << err;
    switch (row.writer) {
    case Writer::page:
        if (row.aim == Aim::linkToNothing) {
            EXPECT_EQ(status, 0) << out << err;
            EXPECT_NE(readFile(nowhere).find("<h1>demo.vqp</h1>"), std::string::npos);
            EXPECT_TRUE(fs::is_symlink(page));
        } else {
            EXPECT_EQ(status, 254);
            EXPECT_EQ(out, "Output file " + pageArg + " is the input file\n");
            EXPECT_EQ(err, "");
        }
        break;
    case Writer::traceLog:
        if (isRefused(row.line)) {
            EXPECT_EQ(status, 255);
            EXPECT_NE(err.find("Usage"), std::string::npos) << err;
        } else {
            EXPECT_EQ(status, 0) << out << err;
            EXPECT_NE(readFile(page).find("<h1>demo.vqp</h1>"), std::string::npos);
        }
        if (row.aim == Aim::linkToNothing) {
            EXPECT_NE(readFile(nowhere).find("vqxml2html.exe, Build 3582"), std::string::npos);
        }
        if (row.aim != Aim::name) {
            EXPECT_TRUE(fs::is_symlink(traceLog));
        }
        break;
    default: {
        if (isRefused(row.line)) {
            // Said on standard error, else on standard output, else nowhere.
            EXPECT_EQ(status, 255);
            const std::string& said = !errIsReport ? err : !outIsReport ? out : std::string();
            const std::string& quiet = !errIsReport ? out : err;
            if (row.line == Line::notUtf8) {
                EXPECT_EQ(said, outIsReport && errIsReport ? "" : "vqxml2html: argument 2 is not valid UTF-8: 'p\\xff.html'\n");
            } else {
                EXPECT_EQ(said.find("Usage") != std::string::npos, !(outIsReport && errIsReport)) << said;
            }
            EXPECT_EQ(quiet, "");
            EXPECT_FALSE(fs::exists(page));
            break;
        }
        // Said on standard output, else on standard error, else nowhere.
        EXPECT_EQ(status, 254);
        const std::string said = row.line == Line::pageOnTheStream ? "Output file " + pageArg + " is the input file\n"
                                                                   : "Cannot open output file nofolder/page.html\n";
        EXPECT_EQ(out, outIsReport ? "" : said);
        EXPECT_EQ(err, outIsReport && !errIsReport ? said : "");
        EXPECT_FALSE(fs::exists(page));
        break;
    }
    }
}

std::vector<Row> rows()
{
    std::vector<Row> table;
    for (const Aim aim : {Aim::name, Aim::link, Aim::linkToNothing})
        table.push_back({Writer::page, aim});
    for (const Aim aim : {Aim::name, Aim::link, Aim::linkToNothing})
        table.push_back({Writer::traceLog, aim});
    // The trace log follows what the line names, also where the parser stops before the report.
    for (const Line line : {Line::refused, Line::help, Line::unknownOptionFirst})
        table.push_back({Writer::traceLog, Aim::link, line});
    for (const Writer writer : {Writer::standardOutput, Writer::standardError, Writer::bothStandardStreams})
        for (const Line line : {Line::pageOnTheStream, Line::pageInAMissingFolder, Line::refused, Line::help,
                                Line::unknownOptionFirst, Line::notUtf8})
            for (const Opening opening : {Opening::append, Opening::readWrite})
                table.push_back({writer, Aim::name, line, opening});
    return table;
}

INSTANTIATE_TEST_SUITE_P(EveryFileWritten, WrittenFiles, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return rowName(info.param); });

} // namespace
