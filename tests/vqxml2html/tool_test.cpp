// vqxml2html run as a real program: its exit statuses, its messages and its trace log.
#include "support/shell_quote.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path reportData = std::filesystem::path(VANQUIL_TEST_DATA) / "report";

class Tool : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(reportData / "golden_report.xml", dir / "report.xml");
    }

    // Runs the tool with no display and a home of its own, through launcher when given; the exit
    // status. Under a file-size limit, writes past it fail instead of ending the tool.
    int run(const std::string& args, const std::string& launcher = "")
    {
        const std::string command = "cd " + shellQuote(dir.string()) + " && trap '' XFSZ && env -u DISPLAY HOME=" +
                                    shellQuote(dir.string()) +
                                    " XDG_STATE_HOME=" + shellQuote((dir / "state").string()) + " " + launcher + " " +
                                    VQXML2HTML_PATH + " " + args +
                                    " >" + shellQuote((dir / "stdout").string()) +
                                    " 2>" + shellQuote((dir / "stderr").string());
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out() { return readFile(dir / "stdout"); }
    std::string err() { return readFile(dir / "stderr"); }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
};

} // namespace

TEST_F(Tool, ConvertsAndRewritesTheOutputEachTime)
{
    ASSERT_EQ(run("-i report.xml -o page.html"), 0) << err();
    const std::string page = readFile(dir / "page.html");
    EXPECT_NE(page.find("<h1>demo.vqp</h1>"), std::string::npos);
    EXPECT_EQ(out(), "");
    ASSERT_EQ(run("--input=report.xml --output=page.html"), 0) << err();
    EXPECT_EQ(readFile(dir / "page.html").size(), page.size());
    const std::string log = readFile(dir / "state" / "Vanquil" / "Logs" / "vqxml2hmtl.log");
    EXPECT_NE(log.find("vqxml2html.exe, Build 3582"), std::string::npos);
}

// A report may come through a pipe, as from a program that makes it; the page is the file's page.
TEST_F(Tool, AReportThroughAPipeMakesTheSamePage)
{
    ASSERT_EQ(run("-i report.xml -o file.html"), 0) << err();
    ASSERT_EQ(run("-i /dev/stdin -o piped.html", "sh -c 'cat report.xml | exec \"$0\" \"$@\"'"), 0) << err();
    EXPECT_EQ(readFile(dir / "piped.html"), readFile(dir / "file.html"));
}

TEST_F(Tool, CommandLinesThatAreRefused)
{
    for (const char* args : {"-h", "--help -i report.xml -o page.html", "-i report.xml", "-o page.html",
                                    "-x report.xml", "-i", "report.xml page.html"}) {
        EXPECT_EQ(run(args), 255) << args;
        EXPECT_FALSE(std::filesystem::exists(dir / "page.html")) << args;
        EXPECT_NE(err().find("Usage"), std::string::npos) << args;
    }
}

// Regression: with standard error closed, the trace log opened as descriptor 2 and took the usage.
TEST_F(Tool, ClosedStandardDescriptorsAreNoFilesOfItsOwn)
{
    const auto closing = [](const std::string& redirections) {
        return "sh -c 'exec \"$0\" \"$@\" " + redirections + "'";
    };
    const std::filesystem::path traceLog = dir / "state" / "Vanquil" / "Logs" / "vqxml2hmtl.log";
    EXPECT_EQ(run("-x report.xml", closing("2>&-")), 255);
    EXPECT_NE(readFile(traceLog).find("vqxml2html.exe, Build"), std::string::npos);
    EXPECT_EQ(readFile(traceLog).find("Usage"), std::string::npos) << readFile(traceLog);
    ASSERT_EQ(run("-i report.xml -o page.html", closing("<&- >&- 2>&-")), 0);
    EXPECT_NE(readFile(dir / "page.html").find("<h1>demo.vqp</h1>"), std::string::npos);
}

TEST_F(Tool, ConversionFailuresPrintTheirMessage)
{
    std::ofstream(dir / "wrong.xml") << "<Other/>";
    std::ofstream(dir / "noproject.xml") << "<Report/>";
    struct Case {
        std::string args;
        std::string printed;
    } cases[] = {
        {"-i missing%s.xml -o page.html", "Cannot open input file missing%s.xml\n"},
        {"-i wrong.xml -o page.html", "Invalid XML results file. Cannot find <Report> tag.\n"},
        {"-i noproject.xml -o page.html", "Cannot read Project attribute\n"},
        {"-i report.xml -o nofolder/page.html", "Cannot open output file nofolder/page.html\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 254) << c.args;
        EXPECT_EQ(out(), c.printed);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "page.html"));
}

// Regression: the page was written straight into its file, so a conversion that failed part way
// lost the page that was there before.
TEST_F(Tool, PageThatDoesNotFitKeepsTheOldOne)
{
    std::ofstream(dir / "page.html") << "old page";
    EXPECT_EQ(run("-i report.xml -o page.html", "prlimit --fsize=4096"), 254);
    EXPECT_EQ(out(), "Cannot write output file page.html: File too large\n");
    EXPECT_EQ(readFile(dir / "page.html"), "old page");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".page.html"), std::string::npos) << entry.path();
    ASSERT_EQ(run("-i report.xml -o page.html"), 0);
    EXPECT_NE(readFile(dir / "page.html").find("<h1>demo.vqp</h1>"), std::string::npos);
}

TEST_F(Tool, BrokenReportNestedAMillionDeepIsRefused)
{
    std::ofstream deep(dir / "deep.xml");
    deep << "<Report Project=\"p.vqp\"><Scripts>";
    for (int i = 0; i < 1000000; ++i)
        deep << "<g>";
    deep.close();
    EXPECT_EQ(run("-i deep.xml -o page.html"), 254);
    EXPECT_EQ(out(), "Cannot open input file deep.xml\n");
}

TEST_F(Tool, RefusesToWriteOverItsInput)
{
    const std::string before = readFile(dir / "report.xml");
    EXPECT_EQ(run("-i report.xml -o ./report.xml"), 254);
    EXPECT_NE(out().find("is the input file"), std::string::npos);
    EXPECT_EQ(readFile(dir / "report.xml"), before);
}

TEST_F(Tool, EscapedQuoteInAnArgumentIsRepaired)
{
    // The shell hands the tool the argument a\"b.html; the tool reads it as a"b.html.
    ASSERT_EQ(run("-i report.xml -o 'a\\\"b.html'"), 0) << err();
    EXPECT_TRUE(std::filesystem::exists(dir / "a\"b.html"));
}

TEST_F(Tool, PagesParseAsXmlButForTheNbspEntity)
{
    for (const char* report : {"report.xml", "empty.xml"}) {
        std::ofstream(dir / "empty.xml") << "<Report Project=\"&lt;x&gt;.vqp\"/>";
        ASSERT_EQ(run(std::string("-i ") + report + " -o page.html"), 0) << err();
        const std::string lint = "xmllint --noout " + shellQuote((dir / "page.html").string()) + " 2>" +
                                 shellQuote((dir / "lint").string());
        ASSERT_NE(std::system(lint.c_str()), -1);
        std::istringstream lines(readFile(dir / "lint"));
        for (std::string line; std::getline(lines, line);) {
            // xmllint prints the error, the offending line and a caret line for each problem.
            if (line.find("parser error") != std::string::npos) {
                EXPECT_NE(line.find("Entity 'nbsp' not defined"), std::string::npos) << line;
            }
        }
    }
}
