#include "vqexeclog.h"

#include "report_fixture.h"
#include "support/file_size_limit.h"
#include "support/small_stack.h"

#include <wx/log.h>


#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <wx/xml/xml.h>

namespace {

class ExecLog : public ReportFixture {
protected:
    // Writes the messages through a writer on the project and returns the report's bytes.
    std::string writeReport(VqProject* withProject)
    {
        const auto file = dir / "report.xml";
        {
            VqLogXmlWriter writer(wxFileName(file.wstring()), withProject);
            EXPECT_TRUE(writer.isOk());
            for (const auto& message : messages)
                writer.writeLog(message.get());
            EXPECT_TRUE(writer.close());
        }
        return readFile(file);
    }

    std::string writeReport() { return writeReport(&project); }

    VqUserMessageList workedExampleList() const
    {
        VqUserMessageList list;
        for (const auto& message : messages)
            list.add(message.get());
        return list;
    }

    // The report a list saves through a writer on the project.
    std::string savedReport(const VqUserMessageList& list)
    {
        const auto file = dir / "list.xml";
        {
            VqLogXmlWriter writer(wxFileName(file.wstring()), &project);
            EXPECT_TRUE(list.save(&writer));
        }
        return readFile(file);
    }

    // The worked example's report.
    std::string goldenReport() const
    {
        return replaceAll(readFile(std::filesystem::path(VANQUIL_TEST_DATA) / "report" / "golden_report.xml"), "@DIR@",
                          dir.string());
    }

    // The report's lines without their indentation and line ends.
    std::vector<std::string> lines(const std::string& report)
    {
        std::vector<std::string> out;
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line.substr(line.find_first_not_of(' ')));
        }
        return out;
    }

    std::vector<std::string> tags(const std::string& report)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines(report))
            out.push_back(line.substr(0, line.find_first_of(" >")));
        return out;
    }

    // Parses the report as XML: every report the writer writes must read back.
    bool wellFormed(const std::string& report)
    {
        const auto file = dir / "check.xml";
        std::ofstream(file, std::ios::binary) << report;
        wxLogNull quiet;
        wxXmlDocument document;
        return document.Load(wxString(file.wstring()), L"UTF-8");
    }

    VqUserMessage& startAt(const wxString& hierarchyPath, const wxString& file, int second)
    {
        VqUserMessage& message = add(umtStartScript, L"Starting script", second, 0);
        message.hierarchyPath = hierarchyPath;
        message.scriptFile = wxFileName((dir / "scripts").wstring(), file);
        return message;
    }
};

size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        ++found;
    return found;
}

} // namespace

TEST_F(ExecLog, WorkedExampleMatchesTheGoldenReportByteForByte)
{
    addWorkedExample();
    EXPECT_EQ(writeReport(), goldenReport());
}

TEST_F(ExecLog, NoMessageAtAll)
{
    EXPECT_EQ(tags(writeReport()),
              (std::vector<std::string>{"<?xml", "<Report", "<Results", "</Results", "</Report"}));
}

TEST_F(ExecLog, MessagesBeforeAnyScriptGoToStartup)
{
    add(umtInfo, L"starting", 0, 0);
    add(umtError, L"no agent", 1, 0);
    const std::string report = writeReport();
    EXPECT_EQ(tags(report), (std::vector<std::string>{"<?xml", "<Report", "<Startup", "<Message", "<Message",
                                                      "</Startup", "<Results", "<Summary", "</Results", "</Report"}));
    // The run lasted from its first message to its last, though no script started.
    EXPECT_NE(report.find("<Summary scripts=\"0\" time=\"1.000\" errors=\"1\"/>"), std::string::npos) << report;
}

TEST_F(ExecLog, PositionedMessageBeforeAnyScriptOpensScriptsAtOnce)
{
    add(umtError, L"early", 0, 0, loginPath(), 0, 0);
    const std::string report = writeReport();
    EXPECT_EQ(tags(report), (std::vector<std::string>{"<?xml", "<Report", "<Scripts", "<Script", "<Message",
                                                      "</Script", "</Scripts", "<Results", "<Summary", "</Results",
                                                      "</Report"}));
    EXPECT_TRUE(wellFormed(report));
}

TEST_F(ExecLog, GroupsOpenAndCloseOnlyWhereThePathsDiffer)
{
    startAt(L"//Main//Beta//a.vqs", L"a.vqs", 0);
    startAt(L"//Main//Beta//b.vqs", L"b.vqs", 1);
    startAt(L"//Main//Gamma//c.vqs", L"c.vqs", 2);
    startAt(L"//top.vqs", L"top.vqs", 3);
    add(umtEndProject, L"", 4, 0);
    const std::string report = writeReport();
    const std::vector<std::string> expected{
        "<?xml", "<Report", "<Scripts", "<Group", "<Group", "<Script", "</Script", "<Script", "</Script", "</Group",
        "<Group", "<Script", "</Script", "</Group", "</Group", "<Script", "</Script", "</Scripts",
        // Results: Main (Beta (a b) Gamma (c)) top
        "<Results", "<Summary", "<Group", "<Group", "<Script", "<Script", "</Group", "<Group", "<Script", "</Group",
        "</Group", "<Script", "</Results", "</Report"};
    EXPECT_EQ(tags(report), expected);
    EXPECT_NE(report.find("<Group Label=\"Gamma\">"), std::string::npos);
    EXPECT_NE(report.find("<Group name=\"Beta\" time=\"2.000\" errors=\"0\">"), std::string::npos);
    EXPECT_NE(report.find("<Summary scripts=\"4\" time=\"4.000\" errors=\"0\"/>"), std::string::npos);
}

TEST_F(ExecLog, FileAttributeOnlyForAnotherFile)
{
    startScript(loginScript(), 0, 0);
    add(umtTrace, L"own", 1, 0, loginPath(), 0, 0);
    add(umtTrace, L"included", 2, 0, (dir / "lib.vqs").wstring(), 9, 2);
    const std::vector<std::string> out = lines(writeReport());
    EXPECT_EQ(out[5], "<Message Time=\"2009-06-01 10:00:01.000\" Type=\"Trace\" Line=\"1\" Col=\"1\" Message=\"own\"/>");
    EXPECT_EQ(out[6], "<Message Time=\"2009-06-01 10:00:02.000\" Type=\"Trace\" File=\"lib.vqs\" Line=\"10\" "
                      "Col=\"3\" Message=\"included\"/>");
}

TEST_F(ExecLog, ScriptErrorsTakeTheFirstNonEmptyText)
{
    startScript(loginScript(), 0, 0);
    add(umtError, L"", 1, 0);
    add(umtError, L"second", 2, 0);
    add(umtEndProject, L"", 3, 0);
    const std::string report = writeReport();
    EXPECT_NE(report.find("<Script name=\"scripts/login.vqs\" time=\"3.000\" errors=\"2\" message=\"second\"/>"),
              std::string::npos);
}

// Regression: a run that a time limit ended sent no end of project, and its script, its groups and
// the summary all lasted 0.000 seconds after seconds of running.
TEST_F(ExecLog, RunEndedWithoutEndOfProjectLastsUntilItsLastMessage)
{
    startScript(loginScript(), 5, 0);
    add(umtError, L"Execution time out. Terminating...", 8, 250);
    add(umtInfo, L"Stopping script execution.", 8, 500);
    const std::string report = writeReport();
    EXPECT_NE(report.find("<Summary scripts=\"1\" time=\"3.500\" errors=\"1\"/>"), std::string::npos) << report;
    EXPECT_NE(report.find("<Group name=\"Main\" time=\"3.500\" errors=\"1\">"), std::string::npos) << report;
    EXPECT_NE(report.find("time=\"3.500\" errors=\"1\" message=\"Execution time out. Terminating...\"/>"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("time=\"-"), std::string::npos);
    EXPECT_TRUE(wellFormed(report));
}

TEST_F(ExecLog, SecondRunContinuesTheScriptsElement)
{
    startScript(loginScript(), 0, 0);
    add(umtEndProject, L"", 1, 0);
    startScript(loginScript(), 2, 0);
    add(umtEndProject, L"", 3, 0);
    add(umtInfo, L"done", 4, 0);
    const std::string report = writeReport();
    EXPECT_EQ(tags(report), (std::vector<std::string>{"<?xml", "<Report", "<Scripts", "<Group", "<Script", "</Script",
                                                      "</Group", "<Group", "<Script", "</Script", "</Group",
                                                      "</Scripts", "<Shutdown", "<Message", "</Shutdown", "<Results",
                                                      "<Summary", "<Group", "<Script", "</Group", "<Group", "<Script",
                                                      "</Group", "</Results", "</Report"}));
    EXPECT_TRUE(wellFormed(report));
}

TEST_F(ExecLog, RunAfterTheShutdownMessagesStaysBalanced)
{
    startScript(loginScript(), 0, 0);
    add(umtEndProject, L"", 1, 0);
    add(umtInfo, L"finished", 2, 0);
    startScript(loginScript(), 3, 0);
    add(umtTrace, L"again", 4, 0, loginPath(), 0, 0);
    const std::string report = writeReport();
    EXPECT_TRUE(wellFormed(report)) << report;
    EXPECT_NE(report.find("<Summary scripts=\"2\""), std::string::npos);
}

// A start of script that names no file still opened a Script element, which the end never closed.
TEST_F(ExecLog, ScriptWithoutFileIsClosedLikeAnyOther)
{
    add(umtError, L"positioned", 0, 0, loginPath(), 0, 0);
    add(umtStartScript, L"", 1, 0);
    add(umtEndProject, L"", 2, 0);
    const std::string report = writeReport();
    EXPECT_EQ(tags(report), (std::vector<std::string>{"<?xml", "<Report", "<Scripts", "<Script", "<Message",
                                                      "</Script", "<Script", "</Script", "</Scripts", "<Results",
                                                      "<Summary", "<Script", "</Results", "</Report"}));
    EXPECT_TRUE(wellFormed(report)) << report;
}

// Regression: U+FFFF and U+FFFE went into the report as they were, which no reader takes.
TEST_F(ExecLog, UnwritableCharactersKeepTheReportWellFormed)
{
    startScript(loginScript(), 0, 0);
    add(umtTrace, wxString(L"bell\x07 nul") + wxUniChar(1) + L" tab\t", 1, 0, loginPath(), 0, 0);
    add(umtTrace, L"ffff[\uffff\ufffe]end lone[\xd800]", 1, 0, loginPath(), 1, 0);
    add(umtError, L"failed [\uffff]", 2, 0, loginPath(), 2, 0);
    const std::string report = writeReport();
    EXPECT_TRUE(wellFormed(report)) << report;
    EXPECT_NE(report.find("bell\\x07 nul\\x01 tab\t"), std::string::npos);
    EXPECT_NE(report.find("ffff[\\uffff\\ufffe]end lone[\xef\xbf\xbd]"), std::string::npos) << report;
    // The summary's copy of the first error as well.
    EXPECT_NE(report.find("message=\"failed [\\uffff]\""), std::string::npos) << report;
}

TEST_F(ExecLog, WithoutProjectPathsStayFull)
{
    startScript(loginScript(), 0, 0);
    const std::string report = writeReport(nullptr);
    EXPECT_NE(report.find("Project=\"\""), std::string::npos);
    EXPECT_NE(report.find("<Script File=\"" + dir.string() + "/scripts/login.vqs\""), std::string::npos);
}

TEST_F(ExecLog, FileThatCannotBeCreatedLeavesTheWriterNotOk)
{
    VqLogXmlWriter writer(wxFileName((dir / "missing" / "r.xml").wstring()), &project);
    EXPECT_FALSE(writer.isOk());
    EXPECT_FALSE(writer.isOpened());
    EXPECT_EQ(writer.error(), ENOENT);
    VqUserMessageList list;
    EXPECT_FALSE(list.save(&writer));
    EXPECT_FALSE(writer.close());
}

// Regression: the writer dropped the results of its writes, so a report on a full disk was cut
// short while everything looked fine.
TEST_F(ExecLog, FullDeviceFailsWithTheHeader)
{
    wxLogNull quiet;
    addWorkedExample();
    VqLogXmlWriter writer(wxFileName(L"/dev/full"), &project);
    EXPECT_FALSE(writer.isOk());
    EXPECT_EQ(writer.error(), ENOSPC);
    VqUserMessageList list;
    for (const auto& message : messages)
        list.add(message.get());
    EXPECT_FALSE(list.save(&writer));
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.error(), ENOSPC);
}

TEST_F(ExecLog, WriteThatFailsDuringTheRunFailsTheClose)
{
    startScript(loginScript(), 0, 0);
    for (int i = 0; i < 40; ++i)
        add(umtTrace, wxString::Format(L"line %d", i), 1, i, loginPath(), i, 0);
    add(umtEndProject, L"", 2, 0);
    const auto file = dir / "report.xml";
    const int status = runWithFileSizeLimit(2048, [&] {
        wxLogNull quiet;
        VqLogXmlWriter writer(wxFileName(file.wstring()), &project);
        if (!writer.isOk())
            return 10;
        for (const auto& message : messages)
            writer.writeLog(message.get());
        if (writer.flush() || writer.isOk() || writer.close())
            return 11;
        return writer.error() == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    const std::string report = readFile(file);
    EXPECT_LE(report.size(), 2048u);
    EXPECT_NE(report.find("<Report "), std::string::npos);
    EXPECT_EQ(report.find("</Report>"), std::string::npos);
}

// Regression: the summary was written, and its tree freed, by recursion one level per group, so
// a deep enough project overflowed the stack once the whole run was written.
TEST_F(ExecLog, DeepGroupsAreWrittenWithoutRecursion)
{
    const int depth = 3000;
    wxString path;
    for (int i = 0; i < depth; ++i)
        path += L"//g";
    startAt(path + L"//deep.vqs", L"deep.vqs", 0);
    add(umtError, L"at the bottom", 1, 0);
    add(umtEndProject, L"", 2, 0);
    const auto file = dir / "deep.xml";
    bool closed = false;
    runOnSmallStack(128 * 1024, [&] {
        VqLogXmlWriter writer(wxFileName(file.wstring()), &project);
        for (const auto& message : messages)
            writer.writeLog(message.get());
        closed = writer.close();
    });
    EXPECT_TRUE(closed);
    const std::string report = readFile(file);
    EXPECT_EQ(count(report, "<Group Label=\"g\">"), size_t(depth));
    EXPECT_EQ(count(report, "<Group name=\"g\" time=\"2.000\" errors=\"1\">"), size_t(depth));
    EXPECT_EQ(count(report, "</Group>"), size_t(2 * depth));
    const std::string deepest = "\r\n" + std::string((depth + 2) * 2, ' ') +
                                "<Script name=\"scripts/deep.vqs\" time=\"2.000\" errors=\"1\" "
                                "message=\"at the bottom\"/>";
    EXPECT_NE(report.find(deepest), std::string::npos);
    EXPECT_TRUE(report.ends_with("  </Results>\r\n</Report>\r\n"));
}

TEST_F(ExecLog, ListSavesEveryMessageInOrder)
{
    addWorkedExample();
    EXPECT_EQ(savedReport(workedExampleList()), goldenReport());
}

// Regression: the IDE's save of the messages emptied the file it replaced before writing, so that a
// full disk left it cut. Replacing, the writer writes the same report, and only once it is whole.
TEST_F(ExecLog, AReplacingWriterPutsTheWholeReportInPlaceOrLeavesTheFile)
{
    addWorkedExample();
    const VqUserMessageList list = workedExampleList();
    const auto file = dir / "replaced.xml";
    const std::string old = "<Report>what the file held</Report>\r\n";
    std::ofstream(file, std::ios::binary) << old;
    // The system error of the save; 0 when it was written.
    const auto replace = [&] {
        wxLogNull quiet;
        VqLogXmlWriter writer(wxFileName(file.wstring()), &project, std::nullopt, VqReportDelivery::replacing);
        const bool saved = list.save(&writer);
        return writer.close() && saved ? 0 : writer.error();
    };
    EXPECT_EQ(runWithFileSizeLimit(512, [&] { return replace() == EFBIG ? 0 : 1; }), 0);
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(replace(), 0);
    EXPECT_EQ(readFile(file), goldenReport());
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// Regression: the IDE's note about a read-only page, written while recording, counted as a warning
// of the run that followed and turned its result into WARNINGS FOUND.
TEST_F(ExecLog, ListLeavesOutTheNotesOfNoRun)
{
    addWorkedExample();
    VqUserMessageList list = workedExampleList();
    // Before the first script, where the launch's messages go, and inside the script, as a recording
    // from a break writes them.
    VqUserMessage readOnly(umtWarning, umcNotOfARun, "'s.vqs' is read-only", nullptr, VqProjectNode());
    VqUserMessage unwritten(umtError, umcNotOfARun, "A recorded step could not be written", nullptr, VqProjectNode());
    list.insert(list.begin(), &readOnly);
    list.insert(list.begin() + 3, &unwritten);
    EXPECT_EQ(savedReport(list), goldenReport());
}
