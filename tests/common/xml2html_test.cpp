/*
 * Tests the conversion of a run's XML report into an HTML page, mostly by comparing fragments of
 * the page. The fixture writes a report to a temporary folder, runs the converter on it and
 * returns the page as a string, or the error text behind "error: ". Small builders put reports
 * together from scripts and messages, so that a test shows only what matters to it. Golden files
 * cover a whole page, and the last tests convert from file to file to see what happens to an
 * output that already exists.
 */
#include "vqxml2htmlconv.h"

#include "omrellib/_exception.h"
#include "support/small_stack.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <wx/stream.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

const std::filesystem::path reportData = std::filesystem::path(VANQUIL_TEST_DATA) / "report";

// Collects a page in a string, which grows geometrically however large the page.
class StringOutputStream : public wxOutputStream {
public:
    // Keeps a reference to the string, which must therefore outlive the stream.
    explicit StringOutputStream(std::string& text) : text(text) {}

protected:
    // Takes the whole buffer at each call and says so; a smaller count would look like a failed
    // write to the stream's user.
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        text.append(static_cast<const char*>(buffer), size);
        return size;
    }

private:
    std::string& text;
};

class Xml2Html : public testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& text)
    {
        const auto file = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned. Binary mode keeps line ends and broken input as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Converts a report held in text; the page, or the converter's error text.
    std::string convert(const std::string& report)
    {
        const auto in = write("in.xml", report);
        std::string page;
        StringOutputStream out(page);
        VqXml2Html converter;
        try {
            converter.process(in.wstring(), &out);
        } catch (const Omrel::Exceptions::ExceptionBase& e) {
            // Narrowed one character at a time, which is enough for the ASCII texts compared here.
            // The prefix tells an error from a page, as a page does not begin with it.
            return "error: " + std::string(e.message.begin(), e.message.end());
        }
        return page;
    }

    // A report around the given Scripts content, with optional Startup and Shutdown messages.
    static std::string report(const std::string& scripts, const std::string& startup = "",
                              const std::string& shutdown = "")
    {
        // The Scripts element is there even when empty, while Startup and Shutdown are left out
        // without messages, so a test does not meet them unasked.
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Report App=\"Vanquil\" Version=\"3.7\" "
                           "Project=\"C:\\work\\demo.vqp\">\n";
        if (!startup.empty())
            text += "<Startup>" + startup + "</Startup>\n";
        text += "<Scripts>" + scripts + "</Scripts>\n";
        if (!shutdown.empty())
            text += "<Shutdown>" + shutdown + "</Shutdown>\n";
        return text + "<Results/></Report>\n";
    }

    // The text goes into the attribute as it is, so markup characters must come as entities.
    // Further attributes in extra have to begin with a space.
    static std::string message(const std::string& type, const std::string& text, const std::string& time,
                               const std::string& extra = "")
    {
        return "<Message Time=\"2009-06-01 " + time + "\" Type=\"" + type + "\"" + extra + " Message=\"" + text +
               "\"/>";
    }

    static std::string script(const std::string& file, const std::string& messages, const std::string& time = "10:00:00.000")
    {
        return "<Script File=\"" + file + "\" Time=\"2009-06-01 " + time + "\">" + messages + "</Script>";
    }

    static bool contains(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

    TempDir temp;
    const std::filesystem::path& dir = temp.path;
};

// The time of generation differs at each run and would spoil the comparison with the golden page.
// The "on " before it and the full stop after it keep the dates of the report itself from being
// masked.
std::string maskFooterTime(const std::string& page)
{
    return std::regex_replace(page, std::regex("on \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\."), "on @TIME@.");
}

// A report whose one script, with one error a second after its start, stands depth groups deep.
std::string deepReport(int depth)
{
    // Built as text in a loop, so that making the report needs no deep recursion either.
    std::string text = "<Report Project=\"p.vqp\"><Scripts>";
    for (int i = 0; i < depth; ++i)
        text += "<Group Label=\"g\">";
    text += "<Script File=\"a.vqs\" Time=\"2009-06-01 10:00:00\">"
            "<Message Time=\"2009-06-01 10:00:01\" Type=\"Error\" Message=\"deep\"/></Script>";
    for (int i = 0; i < depth; ++i)
        text += "</Group>";
    return text + "</Scripts></Report>";
}

// Counts the direct entries of a folder, which shows whether a conversion left a temporary file
// behind.
int entries(const std::filesystem::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

} // namespace

TEST_F(Xml2Html, GoldenReportGivesTheGoldenPage)
{
    const std::string page = convert(readFile(reportData / "golden_report.xml"));
    EXPECT_EQ(maskFooterTime(page), readFile(reportData / "golden_page.html"));
}

TEST_F(Xml2Html, OneFailedScript)
{
    const std::string page =
        convert(report("<Group Label=\"Main\">" + script("a.vqs", message("Error", "bad", "10:00:01.000", " Line=\"2\"")) +
                       "</Group>"));
    EXPECT_TRUE(contains(page, "<span class=\"styleError\">ERRORS FOUND</span>"));
    EXPECT_TRUE(contains(page, "<strong>Total Scripts:</strong> 1 <strong>Passed:</strong> <span "
                               "class=\"stylePass\">0</span> <strong>Failed:</strong> <span class=\"styleError\">1</span>"));
    // Rows are numbered from 0 in tree order and indented by 20 pixels for each level: group Main
    // is row 0, and the script inside it is row 1 with 20 pixels.
    EXPECT_TRUE(contains(page, "  <tr class=\"Error\">\n    <td><div style=\"padding-left:20px\"><a href=\"#1\">a.vqs</a>"
                               "</div></td>\n    <td align=\"center\"><span class=\"STAT_FAIL\">Fail</span></td>"));
    EXPECT_TRUE(contains(page, "<title>demo.vqp Test Execution Results</title>"));
}

TEST_F(Xml2Html, Verdicts)
{
    // The verdict is that of the whole run, the status that of the one script. The last two cases
    // are there because the two can differ.
    struct Case {
        std::string startup, scripts, shutdown, verdict, scriptStatus;
    } cases[] = {
        {"", script("a.vqs", message("Warning", "w", "10:00:01")), "", "WARNINGS FOUND", "Warnings"},
        {"", script("a.vqs", message("Verification", "ok", "10:00:01")), "", "ALL OK", "Pass"},
        // Errors outside every script fail the run while the script itself passes.
        {message("Error", "no agent", "09:59:00"), script("a.vqs", ""), "", "ERRORS FOUND", "Pass"},
        {"", script("a.vqs", ""), message("Error", "1 failed", "10:00:05"), "ERRORS FOUND", "Pass"},
    };
    for (const Case& c : cases) {
        const std::string page = convert(report(c.scripts, c.startup, c.shutdown));
        EXPECT_TRUE(contains(page, c.verdict + "</span></b>")) << c.verdict;
        const size_t row = page.find(">a.vqs</a></div></td>");
        ASSERT_NE(row, std::string::npos);
        // Cut down to the cells of the script's own row, as the status words may also stand
        // elsewhere on the page.
        const std::string cells = page.substr(row, page.find("</tr>", row) - row);
        EXPECT_TRUE(contains(cells, "\">" + c.scriptStatus + "</span></td>")) << c.verdict << cells;
    }
}

TEST_F(Xml2Html, UnexpectedChildrenAreSkippedAndScriptsSectionsFollowEachOther)
{
    // Messages and scripts inside elements that are not read are not read either.
    const std::string text = "<?xml version=\"1.0\"?><Report Project=\"/p/x.vqp\"><Scripts><!-- note --><Other/>" +
                             script("one.vqs", "<Other>" + message("Error", "hidden", "10:00:01") + "</Other>") +
                             "</Scripts><Results><Group Label=\"r\">" + script("three.vqs", "") +
                             "</Group></Results><Scripts>" + script("two.vqs", "") + "</Scripts></Report>";
    const std::string page = convert(text);
    const size_t one = page.find(">one.vqs</a>");
    const size_t two = page.find(">two.vqs</a>");
    ASSERT_NE(one, std::string::npos) << page;
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_TRUE(contains(page, "<strong>Total Scripts:</strong> 2 "));
    // The error inside the Other element would have turned this into ERRORS FOUND, so the verdict
    // shows that it was not read.
    EXPECT_TRUE(contains(page, "ALL OK"));
    EXPECT_FALSE(contains(page, "three.vqs"));
}

TEST_F(Xml2Html, MessagePositions)
{
    const std::string page = convert(report(
        script("dir\\a.vqs",
               message("Trace", "own", "10:00:01", " Line=\"3\"") +
                   message("Trace", "other", "10:00:02", " File=\"lib/b.vqs\" Line=\"7\"") +
                   message("Trace", "none", "10:00:03")),
        message("Info", "startup line", "09:00:00", " Line=\"4\"")));
    // A message without a file of its own belongs to its script's file, whose backslash becomes a
    // slash in the link.
    EXPECT_TRUE(contains(page, "<td><a href=\"file:dir/a.vqs#3\">Line 3</a></td>"));
    // With a file of its own the link goes there, and the text names the file since it is not the
    // script's.
    EXPECT_TRUE(contains(page, "<td><a href=\"file:lib/b.vqs#7\">Line 7, lib/b.vqs</a></td>"));
    // Without a line there is no position to show, and a dash fills the cell.
    EXPECT_TRUE(contains(page, "<td>-</td>\n<td>Trace</td>\n<td>none</td>"));
    // A startup message belongs to no script, so its line has no file to link to and stays plain
    // text.
    EXPECT_TRUE(contains(page, "<td>Line 4</td>\n<td>Info</td>\n<td>startup line</td>"));
}

// Regression: the seconds were computed in an int, which spans of more than 68 years overflow.
TEST_F(Xml2Html, DurationsOfMoreThan68YearsDoNotOverflow)
{
    using Omrel::DateTime::GDateTime;
    // The first span of 2.9 seconds is cut to 2. From 1900 to 2000 there are 36524 days of 86400
    // seconds, or 3155673600, more than the 2147483647 an int holds. The last case runs from the
    // zero date to the final second of year 9999.
    struct Case {
        GDateTime start, end;
        wxString text;
    } cases[] = {
        {GDateTime(2009, 6, 1, 10, 0, 0, 0), GDateTime(2009, 6, 1, 10, 0, 2, 900), L"2 sec"},
        {GDateTime(1900, 1, 1, 0, 0, 0, 0), GDateTime(2000, 1, 1, 0, 0, 0, 0), L"3155673600 sec"},
        {GDateTime(), GDateTime(9999, 12, 31, 23, 59, 59, 999), L"315537897599 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDuration(c.start, c.end), c.text);
    // The same span read from a report: a script lasts from its own start time to its message.
    const std::string page = convert("<Report Project=\"p.vqp\"><Scripts><Script File=\"a.vqs\" "
                                     "Time=\"1900-01-01 00:00:00\"><Message Time=\"2000-01-01 00:00:00\" "
                                     "Type=\"Info\" Message=\"later\"/></Script></Scripts></Report>");
    EXPECT_TRUE(contains(page, "<td align=\"right\">3155673600 sec</td>")) << page;
}

// Regression: groups were read and written by recursion, one level per group, and a group's
// times were asked of all its descendants for every row, so a deep report took quadratic time
// and overflowed the stack.
TEST_F(Xml2Html, DeepGroupsConvertWithoutRecursion)
{
    const int depth = 20000;
    std::string page;
    // With 256 KB for 20000 levels there are about 13 bytes for each, too few for even one stack
    // frame per group. Only code that keeps its own stack on the heap gets through.
    runOnSmallStack(256 * 1024, [&] { page = convert(deepReport(depth)); });
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the result begins with the prefix. Just the first 200 characters are shown on failure, as
    // the page is huge.
    ASSERT_EQ(page.rfind("error: ", 0), std::string::npos) << page.substr(0, 200);
    EXPECT_TRUE(page.ends_with("</html>"));
    EXPECT_TRUE(contains(page, "<strong>Total Scripts:</strong> 1 <strong>Passed:</strong> <span class=\"stylePass\">0"
                               "</span> <strong>Failed:</strong> <span class=\"styleError\">1</span>"));
    // The outermost group takes its failure and its time from the script at the bottom.
    EXPECT_TRUE(contains(page, "<a href=\"#0\">g</a></div></td>\n"
                               "    <td align=\"center\"><span class=\"STAT_FAIL\">Fail</span></td>\n"
                               "    <td align=\"right\">0</td>\n"
                               "    <td align=\"right\">0</td>\n"
                               "    <td align=\"right\"><span class=\"styleError\">1</span></td>\n"
                               "    <td align=\"right\">1 sec</td>"));
    // The groups take the numbers 0 to 19999, so the script is number 20000, and 20000 levels of
    // 20 pixels make 400000.
    EXPECT_TRUE(contains(page, "<div style=\"padding-left:400000px\"><a href=\"#20000\">a.vqs</a>"));
}

// Regression: a document tree that the parser had built was freed by recursion, also when the
// file then proved broken, so a deep enough broken report overflowed the stack.
TEST_F(Xml2Html, BrokenReportNestedAMillionDeepIsRefusedAsUnreadable)
{
    std::string text = "<Report Project=\"p.vqp\"><Scripts>";
    // None of these elements is closed, so the file proves broken only at its end, after the
    // parser has gone a million levels down.
    for (int i = 0; i < 1000000; ++i)
        text += "<g>";
    EXPECT_EQ(convert(text).rfind("error: Cannot open input file ", 0), 0u);
}

TEST_F(Xml2Html, MillisecondsAreNotReadAndDurationsTruncate)
{
    // The message comes 2.999 seconds after the start. Its time is shown as 10:00:02 and the
    // duration as 2 seconds, so nothing is rounded up.
    const std::string page = convert(report(script("a.vqs", message("Trace", "t", "10:00:02.999"), "10:00:00.000")));
    EXPECT_TRUE(contains(page, "<td>01/06/09 10:00:02</td>"));
    EXPECT_TRUE(contains(page, "<td align=\"right\">2 sec</td>"));
}

TEST_F(Xml2Html, EmptyReportShowsTheZeroDate)
{
    // With no script or message there is no time to take a start from, and the page shows the
    // default date, the first day of year 1.
    const std::string page = convert("<Report Project=\"p.vqp\"/>");
    EXPECT_TRUE(contains(page, "<tr><td><b>Started:</b></td><td>01/01/01 00:00:00</td></tr>"));
    // The report has no Version attribute, so this number comes from the converter.
    EXPECT_TRUE(contains(page, "Report generated by Vanquil 3.7 on "));
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
}

TEST_F(Xml2Html, NamesFromFilesAreShownAsText)
{
    // The parser turns the entities back into real angle brackets and ampersands. The converter
    // therefore has to escape them again, in the title, the labels, the file names and the
    // messages alike.
    const std::string page = convert(
        "<Report Project=\"/x/&lt;b&gt;.vqp\"><Scripts><Group Label=\"&lt;img src=x onerror=alert(1)&gt;\">" +
        script("a&amp;b.vqs", message("Error", "&lt;i&gt;", "10:00:01")) + "</Group></Scripts></Report>");
    EXPECT_FALSE(contains(page, "<img"));
    EXPECT_TRUE(contains(page, "&lt;img src=x onerror=alert(1)&gt;</a>"));
    EXPECT_TRUE(contains(page, "<h1>&lt;b&gt;.vqp</h1>"));
    EXPECT_TRUE(contains(page, ">a&amp;b.vqs</a>"));
    EXPECT_TRUE(contains(page, "<td>&lt;i&gt;</td>"));
}

TEST_F(Xml2Html, ReaderErrors)
{
    // Each report has one fault, apart from those that are also cut short, where the break has to
    // win over the other fault.
    struct Case {
        std::string report;
        std::string error;
    } cases[] = {
        {"<Report", "error: Cannot open input file "},
        {"<Other Project=\"p\"/>", "error: Invalid XML results file. Cannot find <Report> tag."},
        {"<Report/>", "error: Cannot read Project attribute"},
        {"<Report Project=\"p\"><Startup/><Startup/></Report>", "error: Duplicate Startup tag."},
        {"<Report Project=\"p\"><Shutdown/><Shutdown/></Report>", "error: Duplicate Shutdown tag."},
        {"<Report Project=\"p\"><Scripts><Group/></Scripts></Report>", "error: Cannot read Group Label attribute"},
        {"<Report Project=\"p\"><Scripts><Script Time=\"2009-06-01 10:00:00\"/></Scripts></Report>",
         "error: Cannot read Script File attribute"},
        {"<Report Project=\"p\"><Scripts><Script File=\"a\"/></Scripts></Report>",
         "error: Cannot read Script Time attribute"},
        {"<Report Project=\"p\"><Startup><Message Type=\"Info\" Time=\"2009-06-01 10:00:00\"/></Startup></Report>",
         "error: Cannot read message properties."},
        {"<Report Project=\"p\"><Startup>" + message("info", "x", "10:00:00") + "</Startup></Report>",
         "error: Invalid message type info"},
        {"<Report Project=\"p\"><Startup><Message Type=\"Info\" Message=\"x\" Time=\"yesterday\"/></Startup></Report>",
         "error: "},
        // A broken file is the fault to tell, whatever its content got wrong before the break.
        {"<Report Project=\"p\"><Scripts><Group/></Scripts>", "error: Cannot open input file "},
        {"<Other><Report Project=\"p\"/>", "error: Cannot open input file "},
        {"", "error: Cannot open input file "},
    };
    for (const Case& c : cases) {
        const std::string result = convert(c.report);
        // Only the beginning is compared, since some texts go on with the path of the input file.
        EXPECT_EQ(result.substr(0, c.error.size()), c.error) << c.report;
        EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.report;
    }
}

// Regression: the page was emptied before the report was read, so a failed conversion lost it.
TEST_F(Xml2Html, FailedConversionLeavesTheOldPageOrNone)
{
    // Two different failures: broken.xml stops in the middle of the document, while bad.xml is
    // well formed but has a message without its attributes.
    write("broken.xml", "<Report Project=\"p\"><Scripts>");
    write("bad.xml", "<Report Project=\"p\"><Startup><Message/></Startup></Report>");
    const auto out = dir / "out.html";
    VqXml2Html converter;
    try {
        // There is no page yet at this point, and the failed conversion must not leave an empty
        // one.
        converter.process((dir / "none.xml").wstring(), out.wstring());
        FAIL();
    } catch (const Omrel::Exceptions::ExceptionBase& e) {
        EXPECT_EQ(e.message, L"Cannot open input file " + (dir / "none.xml").wstring());
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    write("out.html", "old page");
    // The input is missing, malformed or wrong in content, so the conversion fails at different
    // stages, and the old page has to survive each of them.
    for (const char* input : {"none.xml", "broken.xml", "bad.xml"}) {
        EXPECT_THROW(converter.process((dir / input).wstring(), out.wstring()), Omrel::Exceptions::ExceptionBase);
        EXPECT_EQ(readFile(out), "old page") << input;
    }
    // The two inputs and the old page; none.xml is never made, and a leftover temporary file would
    // be the fourth.
    EXPECT_EQ(entries(dir), 3);
    converter.process((reportData / "golden_report.xml").wstring(), out.wstring());
    EXPECT_EQ(maskFooterTime(readFile(out)), readFile(reportData / "golden_page.html"));
    // The new page has taken the place of the old one under the same name, so the count stays at
    // three.
    EXPECT_EQ(entries(dir), 3);
}

TEST_F(Xml2Html, OutputThatIsTheInputIsRefusedAndTheReportKept)
{
    const std::string text = readFile(reportData / "golden_report.xml");
    const auto in = write("r.xml", text);
    std::filesystem::create_symlink(in, dir / "link.xml");
    VqXml2Html converter;
    // One file under three names: its own path, a link to it, and a path with a needless "." in
    // it. Comparing the paths as text would catch only the first, and the page would then replace
    // the report.
    for (const auto& out : {in, dir / "link.xml", dir / "." / "r.xml"})
        EXPECT_THROW(converter.process(in.wstring(), out.wstring()), Omrel::Exceptions::ExceptionBase);
    // Refusing is not enough, as the report must not have been emptied or partly overwritten
    // before the exception.
    EXPECT_EQ(readFile(in), text);
}
