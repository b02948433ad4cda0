// The Vanquil program run as a real subprocess in batch mode, with no display and a home of its
// own: exit codes, the text output, the XML report and the selection of scripts.
#include "runner/agentport.h"
#include "support/event_loop.h"
#include "support/sanitizer.h"
#include "support/report_conversion.h"
#include "support/shell_quote.h"
#include "support/temp_dir.h"
#include "support/test_agent.h"
#include "vqagentcmd.h"
#include "vqversion.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

const char* const projectText = R"(<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="remoteloader" sdkVer="3.5" loaderURL="" Param="" CloseBrowser="no" WaitForAgent="0" LaunchBrowser="0"/>
 </Options>
 <Scripts>
  <Group Label="G">
   <Scripts>
    <Script File="sub/a.vqs"/>
    <Script File="sub/b.vqs"/>
   </Scripts>
  </Group>
  <Script File="c.vqs"/>
 </Scripts>
</Project>
)";

const std::string banner = "\nVanquil Version " + std::to_string(VQ_VERSION_MAJOR) + "." +
                           std::to_string(VQ_VERSION_MINOR) + ".0 Build " + std::to_string(VQ_BUILD_NUMBER) + ".\n\n";

class Batch : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "p" / "sub");
        write("p/t.vqp", projectText);
        write("p/sub/a.vqs", "trace(\"in a\");\n");
        write("p/sub/b.vqs", "trace(\"in b\");\n");
        write("p/c.vqs", "trace(\"in c\");\n");
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Runs the program, with extra environment assignments and a command to start it through when
    // given; the exit status, ended as hung after runLimitSeconds.
    int run(const std::string& args, const std::string& environment = "", const std::string& launcher = "")
    {
        const std::string command = "cd " + shellQuote(dir.string()) + " && env -u DISPLAY " +
                                    environment + " HOME=" + shellQuote(dir.string()) +
                                    " XDG_STATE_HOME=" + shellQuote(stateHome.string()) + " XDG_CONFIG_HOME=" +
                                    shellQuote((dir / "config").string()) + " timeout " + std::to_string(runLimitSeconds) +
                                    " " + launcher + " " + program + " " + args + " >" + shellQuote(stdoutFile.string()) +
                                    " 2>" + shellQuote((dir / "stderr").string()) + " " + lastRedirections;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() { return readFile(dir / "stdout"); }
    std::string err() { return readFile(dir / "stderr"); }
    bool printed(const std::string& text) { return out().find(text) != std::string::npos; }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    std::string program = VANQUIL_PATH;
    std::filesystem::path stdoutFile = dir / "stdout";
    std::filesystem::path stateHome = dir / "state";
    // After the two above, such as "2>&-".
    std::string lastRedirections;
    int runLimitSeconds = 120;
};

// A FIFO in the folder with a reader that reads nothing until the test does; its descriptor.
// room: how many bytes it takes before a writer must wait for the reader, npos for all it holds.
int fifoWithReader(const std::filesystem::path& fifo, size_t room = std::string::npos)
{
    if (mkfifo(fifo.c_str(), 0600) != 0)
        return -1;
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (room == std::string::npos)
        return reader;
    // Filled but for the room, in one write, so that the last page keeps exactly the room.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string filling(static_cast<size_t>(fcntl(writer, F_GETPIPE_SZ)) - room, 'f');
    const bool filled = write(writer, filling.data(), filling.size()) == static_cast<ssize_t>(filling.size());
    close(writer);
    return filled ? reader : -1;
}

// What the FIFO's reader finds once every writer has gone.
std::string readToEnd(int reader)
{
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(reader);
    return text;
}

} // namespace

TEST_F(Batch, ExitCodesOfStartUp)
{
    struct Case {
        std::string args;
        int code;
        std::string stdoutHas;
        std::string stderrHas;
    };
    const Case cases[] = {
        // Without -b the IDE opens, which needs a display.
        {"-p p/t.vqp -r", 255, "", "DISPLAY"},
        {"-h", 2, "", "Usage"},
        {"-b -h", 2, "", "-rs, --run-scripts=<str>"},
        {"-b -x", 2, "", "Unknown option 'x'"},
        {"-b p/t.vqp", 2, "", "Usage"},
        {"-b -t abc -p p/t.vqp", 2, "", "Usage"},
        {"-b -p p/t.vqp -r -d '_a=1'", 2, "", "Usage"},
        {"-b -p p/t.vqp -r -rs ';+a'", 2, "", "Usage"},
        {"-b", 1, banner + "\n", ""},
        {"-b -p ''", 1, banner + "\n", ""},
        {"-b -p p/t.vqp", 1, banner + "Nothing to do. Use -r for running tests.\n\n", ""},
        {"-b -p p/missing.vqp -r", 4,
         banner + "Can't open project file 'p/missing.vqp'\n\nNo such file or directory\n\n", ""},
        // Regression: a FIFO held the run for ever, and a device was a file that did not exist.
        {"-b -p f.vqp -r -t 5", 4, banner + "Can't open project file 'f.vqp'\n\nThe file is not a regular file.\n\n", ""},
        {"-b -p /dev/zero -r", 4,
         banner + "Can't open project file '/dev/zero'\n\nThe file is not a regular file.\n\n", ""},
        {"-b -p p -r", 4, banner + "Can't open project file 'p'\n\nIs a directory\n\n", ""},
        // Regression: a folder beside the project of its name was refused instead of the project opened.
        {"-b -p p/t", 1, banner + "Nothing to do. Use -r for running tests.\n\n", ""},
        {"-b -p f -r -t 5", 4, banner + "Can't open project file 'f'\n\nThe file is not a regular file.\n\n", ""},
    };
    ASSERT_EQ(mkfifo((dir / "f.vqp").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "p" / "t");
    std::filesystem::create_directory(dir / "f");
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args;
        if (c.stdoutHas.empty())
            EXPECT_EQ(out(), "") << c.args;
        else
            EXPECT_EQ(out(), c.stdoutHas) << c.args;
        EXPECT_NE(err().find(c.stderrHas), std::string::npos) << c.args << "\n" << err();
        // The line is read once quietly to choose the application: its complaint is printed once.
        EXPECT_EQ(err().find("assert"), std::string::npos) << c.args << "\n" << err();
        if (!c.stderrHas.empty()) {
            EXPECT_EQ(err().find(c.stderrHas), err().rfind(c.stderrHas)) << c.args << "\n" << err();
        }
    }
}

// A batch run loads none of the window toolkit's libraries; any other line goes to the IDE program
// beside Vanquil, and without one it ends with a clear error, wherever the program lies.
TEST_F(Batch, OnlyTheIdeProgramLoadsTheWindowLibraries)
{
    const std::string libraries = "ldd " + shellQuote(VANQUIL_PATH) + " >" + shellQuote((dir / "libraries").string());
    ASSERT_EQ(std::system(libraries.c_str()), 0);
    EXPECT_EQ(readFile(dir / "libraries").find("gtk"), std::string::npos) << readFile(dir / "libraries");

    // Regression: a folder named outside ASCII ended the program with an exception.
    std::filesystem::create_directory(dir / "alone_ü");
    program = (dir / "alone_ü" / "Vanquil").string();
    std::filesystem::copy_file(VANQUIL_PATH, program);
    EXPECT_EQ(run("-p p/t.vqp -r"), 255);
    EXPECT_EQ(err(), "Can't start the IDE program '" + (dir / "alone_ü" / "VanquilIDE").string() +
                         "': No such file or directory\n");
    EXPECT_EQ(run("-b -p p/t.vqp -r"), 0) << err();
}

TEST_F(Batch, AgentPortOutsideTheRangeIsRefused)
{
    for (const std::string value : {"", "0", "1023", "65536", "99999999999999999999", "80x", " 3000", "-2000"}) {
        EXPECT_EQ(run("-b -p p/t.vqp -r", "VANQUIL_AGENT_PORT=" + shellQuote(value)), 2) << value;
        EXPECT_EQ(out(), "") << value;
        EXPECT_NE(err().find("VANQUIL_AGENT_PORT must be a port number from 1024 to 65535, not \"" + value + "\"."),
                  std::string::npos)
            << value << "\n"
            << err();
    }
}

// Regression: a FIFO without a reader held the program in its open for ever, a full device took
// the whole run without a word, and -o never said why it failed.
TEST_F(Batch, OutputFilesThatCannotBeCreated)
{
    ASSERT_EQ(mkfifo((dir / "o.fifo").c_str(), 0600), 0);
    struct Case {
        std::string args;
        std::string printedText; // after the banner
        std::string stderrText;
    };
    const Case cases[] = {
        {"-o nodir/out.txt", "", "Can't create output file 'nodir/out.txt': No such file or directory\n"},
        {"-o p", "", "Can't create output file 'p': Is a directory\n"},
        {"-o o.fifo", "", "Can't create output file 'o.fifo': No such device or address\n"},
        {"-o /dev/full -ox report.xml", "", "Can't write output file '/dev/full': No space left on device\n"},
        {"-ox nodir/report.xml", "Can't create XML report file 'nodir/report.xml': No such file or directory\n", ""},
        {"-ox o.fifo", "Can't create XML report file 'o.fifo': No such device or address\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("-b -p p/t.vqp -r " + c.args), 3) << c.args;
        EXPECT_EQ(out(), c.printedText.empty() ? "" : banner + c.printedText + "\n") << c.args;
        EXPECT_EQ(err(), c.stderrText) << c.args;
        EXPECT_FALSE(std::filesystem::exists(dir / "report.xml")) << c.args;
    }
    // A device that takes everything is written as a file is.
    EXPECT_EQ(run("-b -p p/t.vqp -r -o /dev/null"), 0) << err();
    EXPECT_EQ(out() + err(), "");
}

// Regression: -o and -ox naming one file left it holding both, the report's header run into the
// messages, and the run ended with 0. An output over a file the run reads destroyed that file: the
// project's scripts and what they include, a class file, the class cache, the preferences, the
// global class file; the trace log emptied a project of its name before the check; standard output
// and standard error, which the application writes to, were not compared with the outputs.
TEST_F(Batch, OutputsThatAreOneFileOrAnInputAreRefusedBeforeAnythingRuns)
{
    // Every file a row must leave as it was, with its text.
    const std::string traceLog = (dir / "state" / "Vanquil" / "Logs" / "Vanquil 3.log").string();
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"kept.txt", "kept"},
        {"filter.vqd", "[ProjectView/DisabledScripts]\n"},
        // One beside the script, one beside the file that includes it, one in the project's folder.
        {"p/c.vqs", "include \"inc.vqs\";\ntrace(\"in c\");\n"},
        {"p/inc.vqs", "include \"sub/nested.vqs\";\n"},
        {"p/sub/nested.vqs", "var nested = 1;\n"},
        {"p/sub/a.vqs", "include \"shared.vqs\";\n"},
        {"p/shared.vqs", "var shared = 1;\n"},
        {"p/classinfo/mine.xml", "<AllClasses/>\n"},
        {"p/classinfo/_cachedClassInfo.xml", "<AllClasses/>\n"},
        {"q/q.vqp", projectText},
        {"data/flex_classes.xml", "<AllClasses/>\n"},
        {"data/classinfo/global.xml", "<AllClasses/>\n"},
        {"config/Vanquil 3.conf", "[Runner]\n"},
        {traceLog, "kept log\n"},
    };
    for (const auto& [name, text] : inputs) {
        std::filesystem::create_directories((dir / name).parent_path());
        write(name, text);
    }
    std::filesystem::create_directory(dir / "q" / "classinfo");
    std::filesystem::create_symlink("kept.txt", dir / "link.txt");
    std::filesystem::create_hard_link(dir / "kept.txt", dir / "hard.txt");
    std::filesystem::create_symlink("new.txt", dir / "dangling.txt");
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink("real", dir / "folder");
    ASSERT_EQ(mkfifo((dir / "o.fifo").c_str(), 0600), 0);
    const std::string project = readFile(dir / "p" / "t.vqp");
    const std::string sameAsOutput = "The output file 'kept.txt' and the XML report file ";
    const std::string p = (dir / "p").string();
    struct Case {
        std::string args;
        std::string stderrText;
    };
    const Case cases[] = {
        {"-o kept.txt -ox kept.txt", sameAsOutput + "'kept.txt' are the same file.\n"},
        {"-o kept.txt -ox p/../kept.txt", sameAsOutput + "'p/../kept.txt' are the same file.\n"},
        {"-o kept.txt -ox ./kept.txt", sameAsOutput + "'./kept.txt' are the same file.\n"},
        {"-o kept.txt -ox link.txt", sameAsOutput + "'link.txt' are the same file.\n"},
        {"-o kept.txt -ox hard.txt", sameAsOutput + "'hard.txt' are the same file.\n"},
        // Files that are not there yet, one through a link that leads nowhere, one through a linked folder.
        {"-o new.txt -ox dangling.txt",
         "The output file 'new.txt' and the XML report file 'dangling.txt' are the same file.\n"},
        {"-o folder/new.txt -ox real/new.txt",
         "The output file 'folder/new.txt' and the XML report file 'real/new.txt' are the same file.\n"},
        {"-o o.fifo -ox o.fifo", "The output file 'o.fifo' and the XML report file 'o.fifo' are the same file.\n"},
        // Standard output is the file stdout, standard error the file stderr; the application
        // writes to both whether or not -o takes the messages.
        {"-ox stdout", "Standard output and the XML report file 'stdout' are the same file.\n"},
        {"-o new.txt -ox stdout", "Standard output and the XML report file 'stdout' are the same file.\n"},
        {"-o stdout", "Standard output and the output file 'stdout' are the same file.\n"},
        {"-ox stderr", "Standard error and the XML report file 'stderr' are the same file.\n"},
        {"-o stderr", "Standard error and the output file 'stderr' are the same file.\n"},
        {"-ox p/t.vqp", "The XML report file 'p/t.vqp' and the project file '" + p + "/t.vqp' are the same file.\n"},
        {"-o filter.vqd -rf filter.vqd", "The output file 'filter.vqd' and the run filter file '" +
                                             (dir / "filter.vqd").string() + "' are the same file.\n"},
        {"-o " + shellQuote(traceLog),
         "The output file '" + traceLog + "' and the trace log '" + traceLog + "' are the same file.\n"},
        {"-p " + shellQuote(traceLog),
         "The trace log '" + traceLog + "' and the project file '" + traceLog + "' are the same file.\n"},
        {"-o p/c.vqs", "The output file 'p/c.vqs' and the script file '" + p + "/c.vqs' are the same file.\n"},
        {"-ox p/sub/a.vqs",
         "The XML report file 'p/sub/a.vqs' and the script file '" + p + "/sub/a.vqs' are the same file.\n"},
        {"-o p/inc.vqs", "The output file 'p/inc.vqs' and the included file '" + p + "/inc.vqs' are the same file.\n"},
        {"-o p/sub/nested.vqs",
         "The output file 'p/sub/nested.vqs' and the included file '" + p + "/sub/nested.vqs' are the same file.\n"},
        {"-o p/shared.vqs",
         "The output file 'p/shared.vqs' and the included file '" + p + "/shared.vqs' are the same file.\n"},
        {"-o p/classinfo/mine.xml",
         "The output file 'p/classinfo/mine.xml' and the class file '" + p + "/classinfo/mine.xml' are the same file.\n"},
        {"-ox p/classinfo/_cachedClassInfo.xml", "The XML report file 'p/classinfo/_cachedClassInfo.xml' and the "
                                                 "class cache '" + p + "/classinfo/_cachedClassInfo.xml' are the same file.\n"},
        // The cache the run would write, before there is one.
        {"-p q/q.vqp -o q/classinfo/_cachedClassInfo.xml",
         "The output file 'q/classinfo/_cachedClassInfo.xml' and the class cache '" + (dir / "q").string() +
             "/classinfo/_cachedClassInfo.xml' are the same file.\n"},
        {"-o data/flex_classes.xml", "The output file 'data/flex_classes.xml' and the global class file '" +
                                         (dir / "data").string() + "/flex_classes.xml' are the same file.\n"},
        {"-ox data/classinfo/global.xml", "The XML report file 'data/classinfo/global.xml' and the class file '" +
                                              (dir / "data").string() + "/classinfo/global.xml' are the same file.\n"},
        {"-o " + shellQuote("config/Vanquil 3.conf"), "The output file 'config/Vanquil 3.conf' and the preferences file '" +
                                                           (dir / "config").string() + "/Vanquil 3.conf' are the same file.\n"},
    };
    const std::string environment = "VANQUIL_DATA_DIR=" + shellQuote((dir / "data").string());
    for (const Case& c : cases) {
        EXPECT_EQ(run("-b -p p/t -r " + c.args, environment), 2) << c.args;
        EXPECT_EQ(err(), c.stderrText) << c.args;
        EXPECT_EQ(out(), "") << c.args;
        EXPECT_EQ(readFile(dir / "p" / "t.vqp"), project) << c.args;
        for (const auto& [name, text] : inputs)
            EXPECT_EQ(readFile(dir / name), text) << c.args << ": " << name;
        for (const char* name : {"new.txt", "real/new.txt", "q/classinfo/_cachedClassInfo.xml"})
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << c.args << ": " << name;
    }
    // A device that takes everything and keeps nothing may take both; standard output and standard
    // error may be one file.
    EXPECT_EQ(run("-b -p p/t -r -o /dev/null -ox /dev/null", environment), 0) << err();
    EXPECT_EQ(out() + err(), "");
    lastRedirections = "2>&1";
    EXPECT_EQ(run("-b -p p/t -r", environment), 0) << out();
    EXPECT_NE(out().find("3 script(s) succeeded"), std::string::npos) << out();
    // The messages may go into the pipe of standard output by name, as they go there without -o.
    lastRedirections.clear();
    const std::string throughPipe = "bash -o pipefail -c '\"$0\" \"$@\" | cat'";
    EXPECT_EQ(run("-b -p p/t -r -o /dev/stdout", environment, throughPipe), 0) << err();
    EXPECT_NE(out().find("3 script(s) succeeded"), std::string::npos) << out();
    EXPECT_EQ(run("-b -p p/t -r -ox /dev/stdout", environment, throughPipe), 2);
    EXPECT_EQ(err(), "Standard output and the XML report file '/dev/stdout' are the same file.\n");
}

// Regression: with no locale set, or C or POSIX, as in most containers and CI jobs, a name outside
// ASCII was read byte by byte: its project was not found (exit 4), and -o made a file of another name.
TEST_F(Batch, FileNamesOutsideAsciiWorkInAnyLocale)
{
    std::filesystem::create_directory(dir / "ü");
    std::string project = projectText;
    project.replace(project.find("<Scripts>"), project.rfind("</Scripts>") - project.find("<Scripts>"),
                    "<Scripts>\n  <Script File=\"ä.vqs\"/>\n ");
    write("ü/p.vqp", project);
    write("ü/ä.vqs", "include \"ö.vqs\";\ntrace(\"in ä \" + x);\n");
    write("ü/ö.vqs", "var x = \"from ö\";\n");
    // A folder that the environment names is named in UTF-8 too.
    stateHome = dir / "zustand_ü";
    const std::filesystem::path traceLog = stateHome / "Vanquil" / "Logs" / "Vanquil 3.log";
    // The last names a locale this system lacks.
    for (const std::string locale : {"", "LC_ALL=C", "LC_ALL=POSIX", "LANG=C", "LC_CTYPE=POSIX", "LANG=xx_YY.UTF-8"}) {
        const std::string environment = "-u LC_ALL -u LC_CTYPE -u LANG " + locale;
        EXPECT_EQ(run("-b -p ü/p.vqp -r -o out_ü.txt -ox report_ü.xml", environment), 0) << locale << "\n" << err();
        EXPECT_NE(readFile(dir / "out_ü.txt").find("ä.vqs(2) in ä from ö\n"), std::string::npos) << locale;
        EXPECT_EQ(convertReport(dir, "-i report_ü.xml -o page_ü.html", environment), 0) << locale;
        EXPECT_NE(readFile(dir / "page_ü.html").find("in ä from ö"), std::string::npos) << locale;
        EXPECT_NE(readFile(traceLog).find("CMDLINE: " + program + " -b -p ü/p.vqp"), std::string::npos) << locale;
        for (const char* name : {"out_ü.txt", "report_ü.xml", "page_ü.html"})
            std::filesystem::remove(dir / name);
        std::filesystem::remove_all(stateHome);
    }
}

// Regression: an argument that was not UTF-8 was dropped with a toolkit warning, and the option before
// it took the next one: -o $'o\xff.txt' -r wrote the messages to a file named -r and ended "Nothing to do".
TEST_F(Batch, ArgumentsThatAreNotUtf8AreRefusedByName)
{
    struct Case {
        std::string badArgument;
        std::string shown;
    };
    const Case cases[] = {
        {"o\xff.txt", "o\\xff.txt"},
        {"o\x80.txt", "o\\x80.txt"},                         // a continuation byte alone
        {"o\xc3", "o\\xc3"},                                 // a sequence cut short at the end
        {"o\xc3(\xe2\x82.txt", "o\\xc3(\\xe2\\x82.txt"},     // and in the middle
        {"o\xc0\xaf.txt", "o\\xc0\\xaf.txt"},                // an overlong form of '/'
        {"o\xed\xa0\x80.txt", "o\\xed\\xa0\\x80.txt"},       // half of a surrogate pair
        {"o\xf4\x90\x80\x80.txt", "o\\xf4\\x90\\x80\\x80.txt"}, // beyond U+10FFFF
    };
    // The IDE's line too, which would need a display.
    const std::pair<std::string, std::string> lines[] = {{"-b -p p/t.vqp -o ", "5"}, {"-p p/t.vqp -o ", "4"}};
    for (const Case& c : cases) {
        for (const auto& [line, position] : lines) {
            EXPECT_EQ(run(line + shellQuote(c.badArgument) + " -r"), 2) << line << c.shown;
            EXPECT_EQ(err(), "Vanquil: argument " + position + " is not valid UTF-8: '" + c.shown + "'\n")
                << line << c.shown;
            EXPECT_EQ(out(), "") << line << c.shown;
            EXPECT_FALSE(std::filesystem::exists(dir / "-r")) << line << c.shown;
        }
        const int converted = convertReport(dir, "-i " + shellQuote(c.badArgument) + " -o report.html 2>stderr");
        EXPECT_EQ(WEXITSTATUS(converted), 255) << c.shown;
        EXPECT_EQ(err(), "vqxml2html: argument 2 is not valid UTF-8: '" + c.shown + "'\n") << c.shown;
        EXPECT_FALSE(std::filesystem::exists(dir / "report.html")) << c.shown;
    }
    // Characters of every length are taken.
    const std::string name = "o_\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80.txt";
    EXPECT_EQ(run("-b -p p/t.vqp -r -o " + shellQuote(name)), 0) << err();
    EXPECT_NE(readFile(dir / name).find("3 script(s) succeeded"), std::string::npos);
}

// Regression: with standard output closed, the trace log opened as descriptor 1 took the messages
// and the run ended with 0; what the program opens never takes the number of a closed one.
TEST_F(Batch, StandardDescriptorsClosedAtStartStayApartFromTheFilesOfTheRun)
{
    const std::string traceLog = (dir / "state" / "Vanquil" / "Logs" / "Vanquil 3.log").string();
    lastRedirections = ">&-";
    EXPECT_EQ(run("-b -p p/t.vqp -r"), 3);
    EXPECT_EQ(err(), "Can't write to standard output: Bad file descriptor\n");
    EXPECT_EQ(readFile(traceLog).find("Starting script"), std::string::npos);

    // Each descriptor as the program and the processes its scripts start hold it.
    write("p/c.vqs", "var p = new Process(\"sh -c 'readlink /proc/$PPID/fd/0 /proc/$PPID/fd/1 /proc/$PPID/fd/2 "
                     "/proc/$$/fd/0 > fds.txt'\");\nwhile (!p.isTerminated())\n    pause(50);\n");
    const std::string devNull = "/dev/null\n";
    const std::string output = (dir / "stdout").string() + "\n";
    const std::string error = (dir / "stderr").string() + "\n";
    struct Case {
        std::string closing;
        std::string args;
        std::string fds;
    };
    const Case cases[] = {
        {"<&-", "", devNull + output + error + devNull},
        {">&-", "-o out.txt", "/dev/null\n/dev/null\n" + error + "/dev/null\n"},
        {"2>&-", "", "/dev/null\n" + output + "/dev/null\n/dev/null\n"},
        {"<&- >&- 2>&-", "-o out.txt", "/dev/null\n/dev/null\n/dev/null\n/dev/null\n"},
    };
    for (const Case& c : cases) {
        lastRedirections = c.closing;
        std::filesystem::remove(dir / "p" / "fds.txt");
        EXPECT_EQ(run("-b -p p/t.vqp -r -rs '-G' " + c.args), 0) << c.closing << "\n" << err();
        EXPECT_EQ(readFile(dir / "p" / "fds.txt"), c.fds) << c.closing;
        if (!c.args.empty()) {
            EXPECT_NE(readFile(dir / "out.txt").find("1 script(s) succeeded\n"), std::string::npos) << c.closing;
        }
    }
}

// The run goes on, and its end tells. Regression: past a file-size limit (ulimit -f) the write's
// signal ended the program, 153 and no reason.
TEST_F(Batch, OutputThatStopsFittingFailsTheRun)
{
    write("p/sub/a.vqs", "for (var i = 0; i < 200; i++)\n    trace(\"line \" + i);\n");
    write("p/c.vqs", "filePutContents(\"c_ran.txt\", \"\");\n");
    EXPECT_EQ(run("-b -p p/t.vqp -r -o out.txt", "", "prlimit --fsize=4096"), 3) << err();
    EXPECT_EQ(err(), "Can't write output file 'out.txt': File too large\n");
    const std::string output = readFile(dir / "out.txt");
    EXPECT_EQ(output.rfind(banner, 0), 0u);
    EXPECT_LE(output.size(), 4096u);
    EXPECT_TRUE(std::filesystem::exists(dir / "p" / "c_ran.txt"));
}

// A FIFO whose reader reads only once the run is over gets everything: the program waits for it,
// without a time limit as long as it takes, with one until the limit is over.
TEST_F(Batch, OutputFifosWaitForTheirReaders)
{
    std::string lines = "var line = \"" + std::string(1000, 'x') + "\";\nfor (var i = 0; i < 300; i++)\n";
    write("p/sub/a.vqs", lines + "    trace(i, line);\n");
    write("p/c.vqs", "filePutContents(\"done.txt\", \"\");\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -o expected.txt"), 0) << err();
    const std::string expected = readFile(dir / "expected.txt");
    ASSERT_GT(expected.size(), 300000u);
    for (const std::string limit : {"", "-t 100"}) {
        std::filesystem::remove(dir / "p" / "done.txt");
        const int output = fifoWithReader(dir / "o.fifo");
        const int report = fifoWithReader(dir / "r.fifo");
        ASSERT_GE(output, 0);
        ASSERT_GE(report, 0);
        // Both readers wait until the last script has run.
        const auto readWhenDone = [this](int reader) {
            const bool ran = waitUntil([this] { return std::filesystem::exists(dir / "p" / "done.txt"); },
                                       std::chrono::seconds(100));
            const std::string text = readToEnd(reader);
            return ran ? text : "the run held until its readers read";
        };
        std::future<std::string> outputRead = std::async(std::launch::async, readWhenDone, output);
        std::future<std::string> reportRead = std::async(std::launch::async, readWhenDone, report);
        EXPECT_EQ(run("-b -p p/t.vqp -r -o o.fifo -ox r.fifo " + limit), 0) << limit << "\n" << err();
        EXPECT_EQ(err(), "") << limit;
        EXPECT_TRUE(outputRead.get() == expected) << limit;
        const std::string reportText = reportRead.get();
        EXPECT_NE(reportText.find("<Summary scripts=\"3\""), std::string::npos) << limit;
        EXPECT_TRUE(reportText.ends_with("</Report>\r\n")) << limit;
        std::filesystem::remove(dir / "o.fifo");
        std::filesystem::remove(dir / "r.fifo");
    }
}

// Regression: a reader that never read held the run past its time limit for as long as it did not
// read, as writing waited in the main loop and the script's thread. Each reader here takes the
// banner or the report's header and nothing more until the program has ended: a FIFO of the
// program's own, which it writes without blocking, has just that room left in its last page;
// standard output, which blocks and is written only when poll calls it writable, one free page.
TEST_F(Batch, ReadersThatNeverReadDoNotHoldATimeLimitedRun)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Report App=\"Vanquil\" Version=\"" +
                               std::to_string(VQ_VERSION_MAJOR) + "." + std::to_string(VQ_VERSION_MINOR) +
                               "\" Project=\"" + (dir / "p" / "t.vqp").string() + "\">\r\n";
    const std::string tooSlow = "its reader did not take it all within the time limit\n";
    // More than the last page of a FIFO holds.
    write("p/sub/a.vqs", "for (var i = 0; i < 3; i++)\n    trace(\"" + std::string(2000, 'x') + "\");\n");
    struct Case {
        std::string args;
        bool standardOutput; // the FIFO is standard output
        std::string taken;   // all that the reader can take
        size_t room;
        std::string printedText;
        std::string stderrText;
    };
    const Case cases[] = {
        {"-o o.fifo", false, banner, banner.size(), "", "Can't write output file 'o.fifo': " + tooSlow},
        {"", true, banner, 4096, "", "Can't write to standard output: " + tooSlow},
        {"-ox o.fifo", false, header, header.size(), "Can't write XML report file 'o.fifo': " + tooSlow, ""},
    };
    for (const Case& c : cases) {
        const int reader = fifoWithReader(dir / "o.fifo", c.room);
        ASSERT_GE(reader, 0);
        const long capacity = fcntl(reader, F_GETPIPE_SZ);
        stdoutFile = c.standardOutput ? dir / "o.fifo" : dir / "stdout";
        // The limit leaves the scripts time to end and the writes to wait for the reader; on a busy machine
        // it may strike while a script runs, and the writes still must not wait past it.
        EXPECT_EQ(run("-b -p p/t.vqp -r -t 3 " + c.args), 3) << c.args;
        EXPECT_EQ(err(), c.stderrText) << c.args;
        if (!c.printedText.empty()) {
            EXPECT_TRUE(printed("\n" + c.printedText + "\n")) << c.args << "\n" << out();
        }
        EXPECT_TRUE(readToEnd(reader) == std::string(static_cast<size_t>(capacity) - c.room, 'f') + c.taken) << c.args;
        std::filesystem::remove(dir / "o.fifo");
    }
}

// Regression: the report writer dropped the results of its writes, so a report cut short by a
// full disk ended a run with 0.
TEST_F(Batch, ReportThatCannotBeWrittenFailsTheRun)
{
    EXPECT_EQ(run("-b -p p/t.vqp -r -ox /dev/full"), 3);
    EXPECT_TRUE(printed("Can't write XML report file '/dev/full': No space left on device\n")) << out();
    EXPECT_FALSE(printed("Starting script"));

    // A report that stops fitting in the middle of the run: the run goes on, its end tells.
    write("p/sub/a.vqs", "for (var i = 0; i < 60; i++)\n    trace(\"line \" + i);\n");
    EXPECT_EQ(run("-b -p p/t.vqp -r -ox report.xml", "", "prlimit --fsize=4096"), 3) << err();
    EXPECT_TRUE(printed("c.vqs(1) in c\n")) << out();
    EXPECT_TRUE(printed("0 script(s) failed\nCan't write XML report file 'report.xml': File too large\n")) << out();
    const std::string report = readFile(dir / "report.xml");
    EXPECT_LE(report.size(), 4096u);
    EXPECT_EQ(report.find("</Report>"), std::string::npos);
}

// Regression: under a file-size limit the trace log's write past it ended the program (153), and
// so did a script's own write. The log drops the lines that do not fit, whole; the script's write
// fails as on a full disk.
TEST_F(Batch, WritesPastTheFileSizeLimitFailWithoutEndingTheProgram)
{
    // The trace log of the run outgrows the limit; its messages do not.
    EXPECT_EQ(run("-b -p p/t.vqp -r", "", "prlimit --fsize=4096"), 0) << err() << out();
    EXPECT_TRUE(printed("3 script(s) succeeded\n")) << out();
    const std::string log = readFile(stateHome / "Vanquil" / "Logs" / "Vanquil 3.log");
    EXPECT_GT(log.size(), 3000u);
    EXPECT_LE(log.size(), 4096u);
    EXPECT_TRUE(log.ends_with("\n")) << log;

    // Past a limit that the log stays below.
    write("p/c.vqs", "var s = \"x\";\nwhile (s.length < 32768)\n    s = s + s;\nvar f = new FileStream();\n"
                     "f.open(\"big.bin\", FileMode.WRITE);\nf.writeUTFBytes(s);\ntrace(\"written\");\n");
    EXPECT_EQ(run("-b -p p/t.vqp -r", "", "prlimit --fsize=16384"), 5) << err() << out();
    EXPECT_TRUE(printed("c.vqs(6) Could not write file. Terminating script.\n")) << out();
    EXPECT_FALSE(printed("written")) << out();
    EXPECT_TRUE(printed("2 script(s) succeeded\n1 script(s) failed\n")) << out();
}

TEST_F(Batch, PassingProjectPrintsEveryLine)
{
    write("p/sub/a.vqs", "trace(\"in a\");\ntrace(\"caf\xc3\xa9 100%s\");\ntrace(\"two\\nlines\");\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r"), 0) << err();
    EXPECT_EQ(out(), banner + "Starting script sub/a.vqs\n"
                              "sub/a.vqs(1) in a\n"
                              "sub/a.vqs(2) caf_ 100%s\n"
                              "sub/a.vqs(3) two\nlines\n"
                              "Starting script sub/b.vqs\n"
                              "sub/b.vqs(1) in b\n"
                              "Starting script c.vqs\n"
                              "c.vqs(1) in c\n"
                              "\n"
                              "Project execution finished.\n"
                              "3 script(s) succeeded\n"
                              "0 script(s) failed\n"
                              "\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -o out.txt"), 0) << err();
    EXPECT_EQ(out(), "");
    const std::string file = readFile(dir / "out.txt");
    EXPECT_EQ(file.rfind(banner, 0), 0u);
    EXPECT_NE(file.find("sub/a.vqs(2) caf\xc3\xa9 100%s\n"), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 2), "\n\n");
}

TEST_F(Batch, FailedRunsGiveTheirExitCodes)
{
    write("p/sub/a.vqs", "verify(1 == 2, \"one\");\nverify(false, \"two\");\n");
    write("p/sub/b.vqs", "pause(5000);\ntrace(\"b done\");\n");
    struct Case {
        std::string args;
        int code;
        std::string printedText;
    };
    const Case cases[] = {
        {"-b -p p/t.vqp -r -rs '-G//sub/b.vqs'", 5, "1 script(s) failed"},
        {"-b -p p/t.vqp -r -e 2", 9, "Error limit exceed. Terminating..."},
        {"-b -p p/t.vqp -r -t 1", 8, "Execution time out. Terminating..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args << "\n" << out();
        EXPECT_TRUE(printed(c.printedText)) << c.args << "\n" << out();
        EXPECT_FALSE(printed("b done")) << c.args;
    }
}

struct OutOfMemoryCase {
    const char* name;
    const char* script; // runs out of memory on its line 3
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* out)
{
    *out << c.name;
}

class BatchOutOfMemory : public Batch, public testing::WithParamInterface<OutOfMemoryCase> {};

// Regression: an allocation that failed on the script thread ended the program, its report cut short;
// so did the handling of the first failure, which made objects before it had freed the script's.
TEST_P(BatchOutOfMemory, FailsTheScriptAndTheRunGoesOn)
{
    // The sanitizer also ends the program itself when an allocation fails.
    if (addressSanitizer)
        GTEST_SKIP() << "the address sanitizer cannot run under an address-space cap";
    write("p/sub/a.vqs", GetParam().script);
    // The program holds some 750 MB of address space before a script runs (the script thread's stack
    // alone is 512 MB): the cap leaves the script about 450 MB to fill. Filling more took a busy machine,
    // whose other tests fill theirs at the same time, longer than the limit.
    runLimitSeconds = 280;
    EXPECT_EQ(run("-b -p p/t.vqp -r -ox report.xml", "", "prlimit --as=1200000000"), 5) << err();
    EXPECT_TRUE(printed("sub/a.vqs(3) Out of memory. Terminating script.\n")) << out();
    EXPECT_TRUE(printed("c.vqs(1) in c\n")) << out();
    EXPECT_TRUE(printed("2 script(s) succeeded\n1 script(s) failed\n")) << out();
    const std::string report = readFile(dir / "report.xml");
    EXPECT_NE(report.find("Out of memory. Terminating script."), std::string::npos);
    EXPECT_NE(report.find("</Report>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BatchOutOfMemory,
    testing::Values(OutOfMemoryCase{"StringDoubling", "var s = \"x\";\nwhile (true)\n    s = s + s;\n"},
                    OutOfMemoryCase{"ArrayDoubling", "var a = [1];\nwhile (true)\n    a = a.concat(a);\n"},
                    OutOfMemoryCase{"PushInALoop", "var a = [];\nwhile (true)\n    a.push(1);\n"},
                    OutOfMemoryCase{"GrowingObject", "var o = {}; var i = 0;\nwhile (true)\n    o[\"p\" + i++] = i;\n"},
                    OutOfMemoryCase{"NestedArrays", "var a = [];\nwhile (true)\n    a.push([1, 2, 3]);\n"},
                    OutOfMemoryCase{"Cycles", "var a = []; a.push(a);\nwhile (true)\n    a.push({back: a});\n"}),
    [](const testing::TestParamInfo<OutOfMemoryCase>& info) { return info.param.name; });

TEST_F(Batch, RunScriptsEntriesSelectInOrder)
{
    struct Case {
        std::string rs;
        std::string ran;
    };
    const Case cases[] = {
        {"-G;+G//sub/b.vqs", "bc"},
        {"+G//sub/b.vqs;-//G", "c"},
        {"-;+//c.vqs", "c"},
        {"-G//sub/a.vqs;+nothing", "bc"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run("-b -p p/t.vqp -r -rs '" + c.rs + "'"), 0) << c.rs << "\n" << out();
        std::string ran;
        for (char s : std::string("abc"))
            if (printed(std::string("in ") + s))
                ran += s;
        EXPECT_EQ(ran, c.ran) << c.rs;
    }
    EXPECT_TRUE(printed("Can't find '//nothing' in the project, ignoring it."));
}

TEST_F(Batch, NothingToRunEndsWithZero)
{
    ASSERT_EQ(run("-b -p p/t.vqp -r -rs '-;'"), 0);
    EXPECT_EQ(out(), banner + "No scripts in the project to run.\n\n");
}

TEST_F(Batch, ScriptsThatCannotBeReadFailTheRun)
{
    // Regression: with no script readable, the run found nothing to run and ended with 0.
    std::filesystem::remove(dir / "p" / "sub" / "a.vqs");
    std::filesystem::remove(dir / "p" / "sub" / "b.vqs");
    mkfifo((dir / "p" / "sub" / "b.vqs").c_str(), 0600);
    std::filesystem::remove(dir / "p" / "c.vqs");
    std::filesystem::create_directory(dir / "p" / "c.vqs");
    EXPECT_EQ(run("-b -p p/t.vqp -r"), 5);
    EXPECT_EQ(out(), banner + "Starting script sub/a.vqs\n"
                              "Cannot find script file sub/a.vqs\n"
                              "Starting script sub/b.vqs\n"
                              "Cannot find script file sub/b.vqs\n"
                              "Starting script c.vqs\n"
                              "Cannot find script file c.vqs\n"
                              "\n"
                              "Project execution finished.\n"
                              "0 script(s) succeeded\n"
                              "3 script(s) failed\n"
                              "\n");
}

TEST_F(Batch, RunFilterFileDisablesScripts)
{
    // Only script lines count: the group line disables nothing.
    write("filter.vqd", "[ProjectView/DisabledScripts]\n1=//G//sub/a.vqs\n2=//G\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -rf filter.vqd"), 0);
    EXPECT_FALSE(printed("in a"));
    EXPECT_TRUE(printed("in b"));
    EXPECT_TRUE(printed("in c"));
    // The run-scripts entries come after the filter.
    ASSERT_EQ(run("-b -p p/t.vqp -r -rf filter.vqd -rs '+G'"), 0);
    EXPECT_TRUE(printed("in a"));
    ASSERT_EQ(run("-b -p p/t.vqp -r -rf missing.vqd"), 0);
    EXPECT_TRUE(printed("in a"));
}

TEST_F(Batch, UnreadableRunFilterStopsTheRunAndSaysWhy)
{
    // A folder and a FIFO refuse root too; a FIFO's open would wait for a writer that never comes. The
    // program's own memory, read from its start, fails for root as well, with the system's reason.
    std::filesystem::create_directory(dir / "folder.vqd");
    mkfifo((dir / "fifo.vqd").c_str(), 0600);
    std::vector<std::pair<std::string, std::string>> filters = {{"folder.vqd", "Is a directory"},
                                                                {"fifo.vqd", "The file is not a regular file."},
                                                                {"/proc/self/mem", "Input/output error"}};
    if (geteuid() != 0) {
        write("unreadable.vqd", "[ProjectView/DisabledScripts]\n1=//G//sub/a.vqs\n");
        chmod((dir / "unreadable.vqd").c_str(), 0);
        filters.emplace_back("unreadable.vqd", "Permission denied");
    }
    for (const auto& [filter, reason] : filters) {
        EXPECT_EQ(run("-b -p p/t.vqp -r -rf " + filter), 4) << filter;
        EXPECT_TRUE(printed("Can't read run filter file '" + filter + "': " + reason + "\n")) << filter << "\n" << out();
        EXPECT_FALSE(printed("Starting script")) << filter;
    }
}

TEST_F(Batch, XmlReportConvertsToHtml)
{
    write("p/sub/a.vqs", "verify(false, \"broken\");\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -ox report.xml"), 5);
    const std::string report = readFile(dir / "report.xml");
    EXPECT_NE(report.find("<Summary scripts=\"3\""), std::string::npos) << report;
    EXPECT_NE(report.find("Message=\"Verification failed: broken\""), std::string::npos) << report;
    EXPECT_EQ(report.find("Vanquil Version"), std::string::npos);
    ASSERT_EQ(convertReport(dir), 0);
    EXPECT_NE(readFile(dir / "report.html").find("t.vqp"), std::string::npos);
}

// Regression: U+FFFF in a message made the report unreadable while the run ended with 0, and half
// of a surrogate pair reached the output file as bytes that are not UTF-8.
TEST_F(Batch, CharactersXmlCannotHoldKeepTheReportReadable)
{
    // The project's folder, a definition, escapes and the characters themselves in the script.
    const std::string folder = "q\xef\xbf\xbf";
    std::filesystem::rename(dir / "p", dir / folder);
    write(folder + "/sub/a.vqs", "trace(\"ffff[\\uffff\\ufffe]end\");\ntrace(\"lone[\\ud800]\");\n"
                                 "trace(\"as is[\xef\xbf\xbf]\", getProjectGlobal(\"d\"));\n");
    ASSERT_EQ(run("-b -p " + folder + "/t.vqp -r -o out.txt -ox report.xml -d 'd=[\xef\xbf\xbe]'"), 0) << err();
    const std::string output = readFile(dir / "out.txt");
    EXPECT_NE(output.find("sub/a.vqs(1) ffff[\xef\xbf\xbf\xef\xbf\xbe]end\n"), std::string::npos) << output;
    EXPECT_NE(output.find("sub/a.vqs(2) lone[\xef\xbf\xbd]\n"), std::string::npos) << output;
    EXPECT_NE(output.find("sub/a.vqs(3) as is[\xef\xbf\xbf] [\xef\xbf\xbe]\n"), std::string::npos) << output;
    const std::string report = readFile(dir / "report.xml");
    const std::string expected[] = {"Project=\"" + dir.string() + "/q\\uffff/t.vqp\"",
                                    "Message=\"ffff[\\uffff\\ufffe]end\"", "Message=\"lone[\xef\xbf\xbd]\"",
                                    "Message=\"as is[\\uffff] [\\ufffe]\""};
    for (const std::string& text : expected)
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    ASSERT_EQ(convertReport(dir), 0);
    EXPECT_NE(readFile(dir / "report.html").find("ffff[\\uffff\\ufffe]end"), std::string::npos);
}

TEST_F(Batch, ReportOfARunThatNeverStarted)
{
    EXPECT_EQ(run("-b -p p/t.vqp -ox report.xml"), 1);
    const std::string report = readFile(dir / "report.xml");
    EXPECT_NE(report.find("Nothing to do. Use -r for running tests."), std::string::npos) << report;
    EXPECT_EQ(report.find("Vanquil Version"), std::string::npos);
}

TEST_F(Batch, DefinitionsAreSeenByScripts)
{
    write("p/sub/a.vqs", "trace(getProjectGlobal(\"name1\"), getProjectGlobal(\"name2\"), getProjectGlobal(\"x\"));\n");
    EXPECT_EQ(run("-b -p p/t.vqp -r -d \"name1=val1;name2='complex val2';x=1\""), 0) << err();
    EXPECT_TRUE(printed("sub/a.vqs(1) val1 complex val2 1\n")) << out();
    // A second option keeps only its own text.
    EXPECT_EQ(run("-b -p p/t.vqp -r -d \"name1=val1;name2='complex val2'\" -d 'x=2'"), 0) << err();
    EXPECT_TRUE(printed("sub/a.vqs(1)   2\n")) << out();
    EXPECT_TRUE(printed("3 script(s) succeeded"));
}

// Started from another folder, a script in a folder of its own reads and writes relative names in the
// project's folder through both the whole-file functions and a FileStream: a run works in the project's
// folder. Only the whole-file functions take "~" for the home folder.
TEST_F(Batch, RelativeFileNamesAreTheProjectFolders)
{
    write("data.txt", "the folder Vanquil was started in");
    write("p/sub/data.txt", "the script's folder");
    write("p/data.txt", "the project's folder");
    write("home.txt", "the home folder");
    write("p/sub/a.vqs", R"(trace("whole:", fileGetContents("data.txt"));
var file = new FileStream();
file.open("data.txt", FileMode.READ);
trace("stream:", file.readUTFBytes(file.getBytesAvailable()));
file.close();
file.open("streamed.txt", FileMode.WRITE);
file.writeUTFBytes("s");
file.close();
verify(filePutContents("put.txt", "p"), "put");
trace("home:", fileGetContents("~/home.txt"));
try { file.open("~/home.txt", FileMode.READ); } catch (e) { trace("stream home:", e.message); }
)");
    EXPECT_EQ(run("-b -p p/t.vqp -r"), 0) << err();
    EXPECT_TRUE(printed("sub/a.vqs(1) whole: the project's folder\n")) << out();
    EXPECT_TRUE(printed("sub/a.vqs(4) stream: the project's folder\n")) << out();
    EXPECT_TRUE(printed("sub/a.vqs(10) home: the home folder\n")) << out();
    EXPECT_TRUE(printed("sub/a.vqs(11) stream home: Could not open specified file\n")) << out();
    EXPECT_EQ(readFile(dir / "p" / "streamed.txt"), "s");
    EXPECT_EQ(readFile(dir / "p" / "put.txt"), "p");
    EXPECT_FALSE(std::filesystem::exists(dir / "streamed.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "put.txt"));
}

// Regression: the limits were cut to int, so -t 4294967297 ended the run after a second and
// -e 2147483648 or 4294967295 ended it at the first error.
TEST_F(Batch, LimitsBeyondTheIntRangeDoNotWrapAround)
{
    for (const std::string value : {"2147483647", "2147483648", "4294967295", "4294967297"}) {
        write("p/c.vqs", "verify(false, \"one\");\nverify(false, \"two\");\n");
        EXPECT_EQ(run("-b -p p/t.vqp -r -rs '-G' -e " + value), 5) << value << "\n" << out();
        EXPECT_TRUE(printed("Verification failed: two")) << value << "\n" << out();
        EXPECT_FALSE(printed("Error limit exceed.")) << value;

        // Longer than the second the wrapped limit gave.
        write("p/c.vqs", "pause(1500);\ntrace(\"waited\");\n");
        EXPECT_EQ(run("-b -p p/t.vqp -r -rs '-G' -t " + value), 0) << value << "\n" << out();
        EXPECT_TRUE(printed("c.vqs(2) waited\n")) << value << "\n" << out();
    }
}

// Regression: a name's letters were those of the "C" locale whatever the environment said, so
// -d "é=1" was refused in a UTF-8 environment.
TEST_F(Batch, DefinitionNamesTakeTheirLettersFromTheEnvironment)
{
    struct Case {
        std::string locale;
        std::string name;
        int code;
    };
    const Case cases[] = {
        {"C.UTF-8", "\xc3\xa9", 0}, {"C.UTF-8", "\xe5\x90\x8d", 0}, {"C.UTF-8", "name", 0},
        {"C", "\xc3\xa9", 2},       {"C", "\xe5\x90\x8d", 2},       {"C", "name", 0},
    };
    for (const Case& c : cases) {
        const std::string what = c.locale + " " + c.name + "\n";
        write("p/c.vqs", "verifyEqual(\"v\", getProjectGlobal(\"" + c.name + "\"), \"defined\");\n");
        EXPECT_EQ(run("-b -p p/t.vqp -r -rs '-G' -d " + shellQuote(c.name + "=v"), "LC_ALL=" + c.locale), c.code)
            << what << out() << err();
        if (c.code == 0) {
            EXPECT_TRUE(printed("Verification passed: \"v\" is equal to \"v\"")) << what << out();
        } else {
            EXPECT_NE(err().find("Usage"), std::string::npos) << what << err();
        }
    }
}

TEST_F(Batch, ShippedExampleRunsAndConverts)
{
    const std::filesystem::path example =
        std::filesystem::path(VANQUIL_TEST_DATA) / ".." / ".." / "data" / "examples" / "hello" / "hello.vqp";
    ASSERT_EQ(run("-b -p " + shellQuote(example.string()) + " -r -ox report.xml"), 0) << out();
    EXPECT_TRUE(printed("2 script(s) succeeded"));
    ASSERT_EQ(convertReport(dir), 0);
    EXPECT_NE(readFile(dir / "report.html").find("hello.vqp"), std::string::npos);
}

TEST_F(Batch, ScriptsStartProcessesThroughTheConsole)
{
    write("p/c.vqs", "var p = new Process(\"sh -c \\\"exit 3\\\"\");\n"
                     "while (!p.isTerminated()) pause(50);\n"
                     "verifyEqual(3, p.getExitCode(), \"exit code\");\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -rs '-G'"), 0) << out();
    EXPECT_TRUE(printed("c.vqs(3) Verification passed: 3 is equal to 3")) << out();
}

// Regression: once the process had ended, the first read of a stream drained while it ran gave
// the empty String, which means that the process may still write.
TEST_F(Batch, StreamsReadAfterTheProcessEndedGiveWhatTheyHeldThenFalse)
{
    write("p/c.vqs", R"(function ended(drainOutput) {
    var p = new Process("sh -c 'printf out; printf err >&2; read line'", PROCESS_REDIRECT_CONSOLE);
    var drained = "";
    for (var i = 0; i < 2000 && drained.length < 3; i++) {
        if (drainOutput)
            drained = drained + p.read();
        else
            drained = drained + p.readError();
        pause(10);
    }
    p.writeln("");
    for (var i = 0; i < 2000 && !p.isTerminated(); i++)
        pause(10);
    trace(drained, "|", p.read(), p.read(), "|", p.readError(), p.readError());
}
ended(true);
ended(false);
)");
    ASSERT_EQ(run("-b -p p/t.vqp -r -rs '-G'"), 0) << out();
    EXPECT_TRUE(printed("c.vqs(14) out | false false | err false\n")) << out();
    EXPECT_TRUE(printed("c.vqs(14) err | out false | false false\n")) << out();
}

TEST_F(Batch, TimeLimitEndsARunWhoseScriptWillNotStop)
{
    // A device that waits for data, as a serial line does: a fresh pseudo-terminal's master has
    // nothing to read until its other side writes, and its read is where no stop reaches a script.
    const int master = open("/dev/ptmx", O_RDONLY | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminals here";
    close(master);
    write("p/sub/a.vqs", "var f = new FileStream();\nf.open('/dev/ptmx', FileMode.READ);\nf.readByte();\n");
    // Regression: the stop waited for the script for ever; the program printed the time-out and hung.
    // The limit leaves a slow build the time to reach the read before it runs out.
    EXPECT_EQ(run("-b -p p/t.vqp -r -t 10 -ox report.xml"), 8) << out();
    EXPECT_TRUE(printed("Execution time out. Terminating...\nStopping script execution.\n"
                        "The script did not stop in time; it is left to end on its own.\n\n"))
        << out();
    EXPECT_FALSE(printed("in b"));
    const std::string report = readFile(dir / "report.xml");
    EXPECT_NE(report.find("message=\"Execution time out. Terminating...\""), std::string::npos) << report;
    EXPECT_NE(report.find("</Report>"), std::string::npos) << report; // completed and closed
}

// Regression: the report of a run that the time limit ended gave its script, its group and the
// summary 0.000 seconds.
TEST_F(Batch, TimeLimitedRunReportsHowLongItRan)
{
    write("p/sub/a.vqs", "while (true) {\n}\n");
    ASSERT_EQ(run("-b -p p/t.vqp -r -t 3 -ox report.xml"), 8) << out();
    const std::string report = readFile(dir / "report.xml");
    // The limit counts from the launch, before the script starts: of its three seconds, a busy
    // machine leaves the script more than half of one.
    for (const char* element : {"<Summary scripts=\"1\"", "<Group name=\"G\"", "<Script name=\"sub/a.vqs\""}) {
        const size_t at = report.find(element);
        ASSERT_NE(at, std::string::npos) << element << "\n" << report;
        const size_t time = report.find("time=\"", at) + 6;
        EXPECT_GT(std::stod(report.substr(time)), 0.5) << element << "\n" << report;
    }
}

// Takes the runner's full launch time-out (a minute): the program must not wait longer.
TEST_F(Batch, AgentThatNeverComesEndsWithLaunchTimeout)
{
    std::string text = projectText;
    text.replace(text.find("WaitForAgent=\"0\""), 16, "WaitForAgent=\"1\"");
    write("p/t.vqp", text);
    ASSERT_EQ(run("-b -p p/t.vqp -r"), 6) << out();
    EXPECT_TRUE(printed("Time out waiting for connection from agent. Terminating...\n\n")) << out();
    EXPECT_FALSE(printed("Starting script"));
}

TEST_F(Batch, AgentLostMidRunEndsWithAgentLost)
{
    std::string text = projectText;
    text.replace(text.find("WaitForAgent=\"0\""), 16, "WaitForAgent=\"1\"");
    write("p/t.vqp", text);
    write("p/sub/a.vqs", "trace(new Locator({id: 'x'}) => label);\n");
    const unsigned short port = readAgentPortSetting().port;
    std::future<int> exitCode = std::async(std::launch::async, [this] { return run("-b -p p/t.vqp -r"); });
    ASSERT_TRUE(waitUntil([&] { return agentPortListening(port); }, std::chrono::seconds(60)));
    TestAgent agent(port);
    // The agent goes while the first script waits for its answer.
    agent.answerWith([](TestAgent& self, const AgentFrame& frame) {
        if (frame.cmd == acGetProperty)
            self.leave();
    });
    agent.connect(L"app");
    ASSERT_EQ(exitCode.get(), 7) << out();
    EXPECT_TRUE(printed("Agent connection accepted. Application id=app\n")) << out();
    EXPECT_TRUE(printed("Unexpected Agent disconnection. Will terminate.\n")) << out();
    EXPECT_TRUE(printed("sub/a.vqs(1) Cannot get property label, Agent not connected\n")) << out();
    EXPECT_FALSE(printed("in b"));
}

// Regression: a launch command left empty failed the run with nothing but the banner.
TEST_F(Batch, LaunchCommandWithNothingToStartSaysWhy)
{
    for (const char* const param : {"", "   "}) {
        std::string text = projectText;
        text.replace(text.find("AppLoadType=\"remoteloader\""), 26, "AppLoadType=\"execcommand\"");
        text.replace(text.find("LaunchBrowser=\"0\""), 17, "LaunchBrowser=\"1\"");
        text.replace(text.find("Param=\"\""), 8, std::string("Param=\"") + param + "\"");
        write("p/t.vqp", text);
        EXPECT_EQ(run("-b -p p/t.vqp -r -ox report.xml"), 5) << out();
        EXPECT_EQ(out(), banner + "Could not launch application. Nothing to start.)\n\n") << '"' << param << '"';
        const std::string report = readFile(dir / "report.xml");
        EXPECT_NE(report.find("Message=\"Could not launch application. Nothing to start.)\""), std::string::npos)
            << report;
    }
}
